/*
 * Runs battles with a view attached and checks what a viewer would see. Two tests hand a
 * BattleView to BattleRunner::Run and judge the run by its exit code, its output streams and,
 * where a picture was written, the PNG read back from disk. The third needs no view object: it
 * steps a session by one frame, asks ViewCamera for a camera and projects entity positions through
 * it. The picture test classifies pixels with Shaded, which compares hue and leaves brightness
 * free.
 */
#include "BattleView.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "BattleRunner.h"
#include "BattleSession.h"
#include "Combat/OwnerComponent.h"
#include "GeneratedBattle.h"
#include "Rendering/SideColours.h"
#include "engine/transforms/Transforms.h"
#include "tests/engine/render/GlTestContext.h"

namespace {

// How far a pixel is from being `colour` under a grey light (each channel the same multiple).
bool Shaded(const unsigned char* rgb, eng::float4 colour) {
    const float p[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
    // The brightness is the ratio of the channel sums. Grass sums to 1.06, so a pixel of (0.17,
    // 0.23, 0.13), summing to 0.53, gives k = 0.5 and matches exactly.
    const float k = (p[0] + p[1] + p[2]) / (colour.r + colour.g + colour.b);
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - colour[c] * k) > 6.0f / 255.0f) return false;
    // Without this floor a black pixel would match a dark colour: k is 0 and every difference is
    // 0.
    return k > 0.3f;
}

// Views open and close their own windows; one more kept to the end of the program keeps the GL
// driver loaded, whose unloading leaks (see GlTestContext).
class BattleViewTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_GL(eng::GlTestContext::Get()); }
};

TEST_F(BattleViewTest, ScreenshotOfTheSkirmishShowsBothSidesOnTheGroundThroughTheSceneCamera) {
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "battle-view-test.png";
    // A picture left by an earlier run would otherwise satisfy the checks below.
    std::filesystem::remove(png);
    BattleViewSettings settings;
    settings.screenshot = png.string();
    settings.width = 320;
    settings.height = 180;
    BattleView view(settings);
    BattleOptions options;
    options.frames = 60;
    options.quiet = true;
    options.workers = 1;
    std::ostringstream out, err;
    ASSERT_EQ(BattleRunner::Run(options, out, err, nullptr, &view), 0) << err.str();
    EXPECT_NE(out.str().find("\nscreenshot: " + png.string() + "\n"), std::string::npos) << out.str();

    int width = 0, height = 0, channels = 0;
    // The last argument forces three bytes a pixel, which the indexing below relies on; `channels`
    // still reports what the file held.
    unsigned char* pixels = stbi_load(png.string().c_str(), &width, &height, &channels, 3);
    ASSERT_TRUE(pixels) << "no PNG at " << png;
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    // The scene's camera looks along the field from the side: Germans left, Americans right.
    const eng::float4 grass(0.34f, 0.46f, 0.26f, 1.0f);
    int ground = 0, usa[2] = {0, 0}, ger[2] = {0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + 3 * (y * width + x);
            const int half = x < width / 2 ? 0 : 1;
            ground += Shaded(p, grass);
            usa[half] += Shaded(p, SideColours::Of(CountryOwner::Usa));
            ger[half] += Shaded(p, SideColours::Of(CountryOwner::Ger));
        }
    }
    stbi_image_free(pixels);
    // Of the 57600 pixels, more than 43200 must be grass.
    EXPECT_GT(ground, width * height * 3 / 4);
    EXPECT_GT(usa[1], 200);
    EXPECT_GT(ger[0], 200);
    // One stray pixel is enough to fail, so a mirrored view or a mixed-up colour shows here.
    EXPECT_EQ(usa[0], 0);
    EXPECT_EQ(ger[1], 0);
}

TEST_F(BattleViewTest, AScreenshotThatCannotBeWrittenFailsTheRunWithThePath) {
    BattleViewSettings settings;
    settings.screenshot = "/nonexistent-folder/shot.png";
    settings.width = 64;
    settings.height = 36;
    BattleView view(settings);
    BattleOptions options;
    options.frames = 1;
    options.quiet = true;
    std::ostringstream out, err;
    EXPECT_EQ(BattleRunner::Run(options, out, err, nullptr, &view), 2);
    EXPECT_NE(err.str().find("/nonexistent-folder/shot.png"), std::string::npos) << err.str();
}

TEST_F(BattleViewTest, ABattleWithoutASceneCameraIsFramedWhole) {
    BattleSession session{BATTLE_CONTENT_DIR};
    ASSERT_TRUE(session.LoadContent().empty());
    GeneratedBattle battle;
    battle.unitsPerSide = 200;
    std::string error;
    auto scene = battle.Build(session.Content(), error);
    ASSERT_TRUE(scene) << error;
    session.LoadScene(std::move(scene));
    session.Frame();

    const eng::Camera camera = BattleView::ViewCamera(session.Entities(), 1280, 720);
    auto units = eng::QueryBuilder().WithAll<OwnerComponent, eng::LocalToWorld>().Build(session.Entities());
    // The query asks for an owner rather than a UnitComponent, so it takes in more than the 400
    // units.
    ASSERT_GT(units.CalculateEntityCount(), 400);
    float left = 1e9f, right = -1e9f;
    for (const eng::LocalToWorld& t : units.ToComponentDataArray<eng::LocalToWorld>()) {
        const eng::float3 s = camera.WorldToScreenPoint(t.Position());
        // A point behind the camera can still project to plausible x and y, so depth is checked
        // first.
        ASSERT_GT(s.z, 0.0f);
        ASSERT_TRUE(s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720) << s.x << ", " << s.y;
        left = std::min(left, s.x);
        right = std::max(right, s.x);
    }
    // Framed, not lost in the middle of the screen.
    EXPECT_GT(right - left, 1280 * 0.6f);
}

}  // namespace
