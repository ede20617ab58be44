// The battle drawn from the entity world through the content: test templates baked, placed and
// run by the game's systems, drawn offscreen by the battle renderer and read back.
#include "Rendering/BattleRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Combat/DeadTag.h"
#include "Rendering/SideColours.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/RenderTarget.h"
#include "src/BattleTestWorld.h"

using eng::float3;
using eng::float4;
namespace math = eng::math;

namespace {

constexpr int Width = 160;
constexpr int Height = 120;
const float4 Grass(0.34f, 0.46f, 0.26f, 1.0f);  // battlefield/Ground

// Whether a pixel is `colour` under some grey light: each channel the same multiple of it.
bool LitAs(float4 pixel, float4 colour, float* light = nullptr) {
    const float k = (pixel.r + pixel.g + pixel.b) / (colour.r + colour.g + colour.b);
    if (light) *light = k;
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c] * k) > 4.0f / 255.0f) return false;
    return k > 0.1f;
}

std::string Describe(float4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

struct BattleRendering : ::testing::Test {
    BattleTestWorld w;
    eng::GlTestContext& gl = eng::GlTestContext::Get();
    std::unique_ptr<eng::RenderTarget> target;
    BattleRenderer renderer{w.em};

    void SetUp() override {
        REQUIRE_GL(gl);
        ASSERT_EQ(w.TestContentErrors(), "");
        std::string error;
        target = eng::RenderTarget::Create(Width, Height, error);
        ASSERT_TRUE(target) << error;
        gl.renderer->light = eng::DirectionalLight{};
        w.em.Instantiate(w.Template("battlefield/Ground"));
    }

    // 20 up and 20 back of the origin, looking down at it at 45 degrees.
    eng::Camera BattleCamera() const {
        eng::Camera camera;
        camera.position = float3(0, 20, -20);
        camera.rotation = math::eulerDegrees(float3(45, 0, 0));
        camera.fieldOfView = 40;
        camera.targetTexture = target.get();
        return camera;
    }
    eng::Image Render() {
        renderer.Draw(*gl.renderer, BattleCamera(), w.world.Time().ElapsedTime);
        return gl.device->ReadPixels(target.get());
    }
    float4 PixelAt(const eng::Image& image, float3 world) const {
        const float3 s = BattleCamera().WorldToScreenPoint(world);
        return image.GetPixel(int(s.x), int(s.y));
    }
};

TEST_F(BattleRendering, UnitsStandInTheirSidesColoursOnTheGround) {
    // The middle of the screen looks at the origin, where the rifleman stands.
    const eng::Ray centre = BattleCamera().ScreenPointToRay(eng::float2(Width / 2.0f, Height / 2.0f));
    ASSERT_LT(centre.direction.y, 0.0f);
    const float3 ground = centre.GetPoint(-centre.origin.y / centre.direction.y);
    EXPECT_NEAR(ground.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ground.z, 0.0f, 1e-4f);

    w.Spawn("test/units/Rifleman", ground, 0, CountryOwner::Usa);
    const eng::Entity tank = w.Spawn("test/units/TwinTurretTank", {6, 0, 3}, 180, CountryOwner::Ger);
    w.Settle();

    const eng::Image image = Render();
    const float4 usa = SideColours::Of(CountryOwner::Usa), ger = SideColours::Of(CountryOwner::Ger);
    const float4 rifleman = image.GetPixel(Width / 2, Height / 2);
    EXPECT_TRUE(LitAs(rifleman, usa)) << "rifleman " << Describe(rifleman);
    // The tank turned about: its main turret stands behind its centre, its hull top ahead.
    const float4 turret = PixelAt(image, {6, 2.65f, 2.6f});
    const float4 hull = PixelAt(image, {7, 1.7f, 5.2f});
    EXPECT_TRUE(LitAs(turret, ger)) << "turret " << Describe(turret);
    EXPECT_TRUE(LitAs(hull, ger)) << "hull " << Describe(hull);
    for (float3 open : {float3(-4, 0, -4), float3(-5, 0, 6), float3(3, 0, -5)}) {
        const float4 pixel = PixelAt(image, open);
        EXPECT_TRUE(LitAs(pixel, Grass)) << open.x << "," << open.z << ": " << Describe(pixel);
    }

    // A wreck is darker, turrets included though only the hull carries the tag.
    float before = 0, after = 0;
    ASSERT_TRUE(LitAs(turret, ger, &before));
    w.em.AddComponent<DeadTag>(tank);
    const eng::Image wrecked = Render();
    const float4 deadTurret = PixelAt(wrecked, {6, 2.65f, 2.6f});
    EXPECT_TRUE(LitAs(deadTurret, ger, &after)) << Describe(deadTurret);
    EXPECT_NEAR(after / before, SideColours::WreckBrightness, 0.03f);
    EXPECT_TRUE(LitAs(wrecked.GetPixel(Width / 2, Height / 2), usa));
}

TEST_F(BattleRendering, AFightShowsTracersAndFlashesThatGoOut) {
    w.Spawn("test/units/Rifleman", {-2, 0, -6}, 0, CountryOwner::Usa);
    w.Spawn("test/units/Rifleman", {2, 0, 6}, 180, CountryOwner::Ger);
    w.Settle();
    w.SetPlaying(true);
    Render();
    const int still = renderer.LastStats().drawn;  // ground and two riflemen with rifles
    int mostLines = 0, mostDrawn = 0, mostFlashes = 0, flashFrames = 0;
    for (int frame = 0; frame < 240; ++frame) {
        w.Step();
        Render();
        mostLines = std::max(mostLines, renderer.LastStats().lines);
        mostDrawn = std::max(mostDrawn, renderer.LastStats().drawn);
        const int flashes = w.Count<eng::RenderFlash>();
        mostFlashes = std::max(mostFlashes, flashes);
        flashFrames += flashes > 0;
    }
    EXPECT_GT(mostLines, 0) << "no bullet was drawn as a tracer";
    EXPECT_GT(mostDrawn, still + mostLines) << "no muzzle flash or hit was drawn";
    // Each flash goes from the world once its time is over: however many shots were fired, no
    // more are there at once than are drawn, and in the end only the latest ones.
    EXPECT_GT(flashFrames, 0);
    EXPECT_LE(mostFlashes, mostDrawn - still);
    EXPECT_LE(w.Count<eng::RenderFlash>(), mostFlashes);
}

}  // namespace
