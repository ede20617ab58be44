// The riflemen of the content, animated and drawn: their clips move the figure on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Animation/InfantryAnimationState.h"
#include "Combat/HealthComponent.h"
#include "Rendering/BattleRenderer.h"
#include "Rendering/SideColours.h"
#include "engine/animation/Animation.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTarget.h"
#include "src/BattleTestWorld.h"

using eng::float3;
using eng::float4;
namespace math = eng::math;

namespace {

// Spawns a rifleman in a test world, lets his animation run, draws him offscreen and judges the
// picture by the pixels that carry his side's colour. Run moves the world's clock on and Render
// draws at the time it has reached, so a test alternates the two and compares what it sees.
// Instead of stored reference images, the tests measure against earlier pictures of the same run,
// world points projected through the camera, and the renderer's shape counts.
constexpr int Width = 200;
constexpr int Height = 150;
constexpr float KneeHeight = 0.5f;
constexpr float BodyLength = 1.9f;  // feet to helmet

// Whether a pixel is `colour`, or a darker shade of it, under some grey light.
bool ShadeOf(float4 pixel, float4 colour) {
    // The brightness of the pixel relative to the colour, taken over the channel sums; `colour`
    // must not be black. A colour of (0.4, 0.5, 0.3) seen as (0.2, 0.25, 0.15) gives k = 0.6 / 1.2
    // = 0.5, and each channel is then exactly half the colour's.
    const float k = (pixel.r + pixel.g + pixel.b) / (colour.r + colour.g + colour.b);
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c] * k) > 5.0f / 255.0f) return false;
    // A black pixel has k = 0 and passes the loop without any difference, so this floor is what
    // keeps it from counting as a very dark shade.
    return k > 0.05f;
}

struct RiflemanAnimation : ::testing::Test {
    // Has to stay above `renderer`, which takes w.em while the members are built in their order of
    // declaration.
    BattleTestWorld w;
    eng::GlTestContext& gl = eng::GlTestContext::Get();
    std::unique_ptr<eng::RenderTarget> target;
    BattleRenderer renderer{w.em};
    const float4 usa = SideColours::Of(CountryOwner::Usa);

    void SetUp() override {
        REQUIRE_GL(gl);
        ASSERT_EQ(w.TestContentErrors(), "");
        std::string error;
        target = eng::RenderTarget::Create(Width, Height, error);
        ASSERT_TRUE(target) << error;
        // The renderer comes from a shared context, where an earlier test may have left another
        // light.
        gl.renderer->light = eng::DirectionalLight{};
        w.em.Instantiate(w.Template("battlefield/Ground"));
    }

    // Carries the fixture's target, so that WorldToScreenPoint can be compared directly with pixel
    // positions in the picture Render reads back. `position` and `lookAt` must differ, or there is
    // no direction to look in.
    eng::Camera Camera(float3 position, float3 lookAt, float fieldOfView = 30) const {
        eng::Camera camera;
        camera.position = position;
        camera.rotation = math::lookRotation(lookAt - position);
        camera.fieldOfView = fieldOfView;
        camera.targetTexture = target.get();
        return camera;
    }
    // LastStats() describes the latest Draw, so a test has to read it before rendering again.
    eng::Image Render(const eng::Camera& camera, const char* name) {
        renderer.Draw(*gl.renderer, camera, w.world.Time().ElapsedTime);
        eng::Image image = gl.device->ReadPixels(target.get());
        // For looking at: RIFLEMAN_ANIMATION_PNG=/tmp/prefix writes every render.
        if (const char* dir = std::getenv("RIFLEMAN_ANIMATION_PNG")) {
            std::string error;
            eng::WritePng(std::string(dir) + name + ".png", image, error);
        }
        return image;
    }
    // The enum value doubles as the clip's index in the unit's clip buffer. Both components are
    // local copies here, so the change reaches the unit through the two SetComponentData calls.
    void Play(eng::Entity unit, InfantryAnimationState clip) {
        auto control = w.Get<eng::AnimatorControl>(unit);
        auto state = w.Get<eng::AnimatorControlState>(unit);
        eng::Animator::RunAnimation(control, state, int(clip), 0, 1, 0, 0.3f);
        w.em.SetComponentData(unit, control);
        w.em.SetComponentData(unit, state);
    }
    void Run(float seconds) {
        // Rounds to whole frames and then stretches them to fill `seconds` exactly, so half a
        // stride is really half. With a frame of 1/60 s, 0.51 s becomes 31 frames of about 0.01645
        // s. Less than half a frame would give no update at all.
        const int frames = int(std::lround(seconds / BattleTestWorld::Frame));
        for (int i = 0; i < frames; ++i) w.world.Update(seconds / float(frames));
    }
};

TEST_F(RiflemanAnimation, ADeadRiflemanFallsAndStaysLyingWhereHeFell) {
    const eng::Entity unit = w.Spawn("units/usa/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.Settle();
    // From his right, far off, so that heights read off the screen as they are.
    const eng::Camera side = Camera({40, 0.9f, 0}, {0, 0.9f, 0}, 6);
    auto onScreen = [&](float3 p) { return side.WorldToScreenPoint(p); };
    const float kneeRow = onScreen({0, KneeHeight, 0}).y;
    const float groundRow = onScreen({0, 0, 0}).y;
    // With ground at row 43 and knee at row 61 this is true, and row 70 counts as above the knee;
    // counted from the top, `above` turns the comparison round.
    const bool downIsUp = groundRow < kneeRow;  // rows may count from the bottom
    auto above = [&](float row, float than) { return downIsUp ? row > than : row < than; };
    struct Seen {
        int aboveKnee = 0, total = 0, nearGround = 0;
        float farthest = 0;  // metres along the ground from where he stood
    };
    auto look = [&](const eng::Image& image) {
        Seen seen;
        // Holds columns per metre: the screen distance between two points one metre apart along z,
        // which runs across this view. Dividing a column distance by it gives metres, so at 36
        // columns per metre a pixel 54 columns away lies 1.5 m off.
        const float metresPerColumn = std::abs(onScreen({0, 0, 1}).x - onScreen({0, 0, 0}).x);
        const float standColumn = onScreen({0, 0, 0}).x;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                if (!ShadeOf(image.GetPixel(x, y), usa)) continue;
                ++seen.total;
                if (above(float(y), kneeRow)) ++seen.aboveKnee;
                // The band reaches a quarter of the knee height to either side of the ground line,
                // 12.5 cm in the world.
                if (std::abs(float(y) - groundRow) < 0.25f * std::abs(kneeRow - groundRow)) ++seen.nearGround;
                seen.farthest = std::max(seen.farthest, std::abs(float(x) - standColumn) / metresPerColumn);
            }
        return seen;
    };

    const Seen standing = look(Render(side, "standing"));
    ASSERT_GT(standing.aboveKnee, 50) << "the living rifleman should stand tall in his side's colour";

    auto health = w.Get<HealthComponent>(unit);
    health.currentHealth = 0;
    w.em.SetComponentData(unit, health);
    w.SetPlaying(true);
    Run(1.5f);  // his Dying clip is 1.2 s
    const Seen fallen = look(Render(side, "fallen"));
    Run(5.0f);  // and a wreck stays down
    const Seen later = look(Render(side, "later"));
    // An empty knee region alone would also be met by a body that had vanished, so the total and
    // the ground band must show that he is still there. The distance limit lets him topple at full
    // length from his feet but not slide away.
    for (const Seen& s : {fallen, later}) {
        EXPECT_EQ(s.aboveKnee, 0);
        EXPECT_GT(s.total, standing.total / 4) << "his body should still be seen";
        EXPECT_GT(s.nearGround, 0) << "lying on the ground";
        EXPECT_LE(s.farthest, BodyLength);
    }
}

TEST_F(RiflemanAnimation, AWalkingRiflemansLegsAreElsewhereHalfAStrideLater) {
    const eng::Entity unit = w.Spawn("units/usa/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.Settle();
    Play(unit, InfantryAnimationState::Walking);
    Run(1.0f);  // well past the blend
    const float cycle = w.em.GetBuffer<eng::AnimatorClip>(unit)[int(InfantryAnimationState::Walking)].length;
    // From ahead and to his left, low, so that his left and right legs are told apart.
    const eng::Camera view = Camera({-8, 1.5f, 8}, {0, 0.5f, 0});
    const float hipRow = view.WorldToScreenPoint({0, 0.8f, 0}).y, groundRow = view.WorldToScreenPoint({0, 0, 0}).y;
    auto legs = [&](const eng::Image& image) {
        std::vector<bool> out(size_t(Width * Height), false);
        for (int y = 0; y < Height; ++y) {
            // The product is positive when the row lies on the same side of both lines, whichever
            // way rows count. With hips at 80 and ground at 100, row 90 gives -100 and is kept,
            // row 110 gives 300 and is skipped.
            if ((float(y) - hipRow) * (float(y) - groundRow) > 0) continue;  // between hips and ground only
            for (int x = 0; x < Width; ++x) out[size_t(y * Width + x)] = ShadeOf(image.GetPixel(x, y), usa);
        }
        return out;
    };
    const auto first = legs(Render(view, "stride"));
    Run(cycle / 2);
    const auto half = legs(Render(view, "half-stride"));
    Run(cycle / 2);
    const auto whole = legs(Render(view, "whole-stride"));
    int legPixels = 0, moved = 0, back = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        legPixels += first[i];
        // Counts pixels the legs have left as well as those they newly cover. With 90 leg pixels
        // more than 30 must differ, and if 60 do, fewer than 20 may still differ after the whole
        // stride.
        moved += first[i] != half[i];
        back += first[i] != whole[i];
    }
    ASSERT_GT(legPixels, 30);
    EXPECT_GT(moved, legPixels / 3) << "the legs should have swapped over";
    EXPECT_LT(back, moved / 3) << "a whole stride later they should be back";
}

TEST_F(RiflemanAnimation, AFarRiflemanDropsHisLimbsButKeepsHisSideColour) {
    const eng::Image empty = Render(Camera({-8, 1.5f, 8}, {0, 0.9f, 0}), "ground");
    // Taken before he is spawned, and subtracted from the near and the far count alike, so the
    // ground must draw the same number of shapes from both cameras.
    const int groundShapes = renderer.LastStats().shapes;
    const eng::Entity unit = w.Spawn("units/usa/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.Settle();
    // Every shape of the figure and what it carries, at each level of detail.
    int nearShapes = 0, farShapes = 0;
    for (auto member : w.em.GetBuffer<eng::LinkedEntityGroup>(unit)) {
        const auto* shapes = w.em.GetComponentPtr<eng::RenderShapes>(member.Value);
        // Members of the group without shapes give a null pointer, which ends the loop at once.
        for (int i = 0; shapes && i < shapes->ShapeCount; ++i) {
            nearShapes += eng::DrawnAt(shapes->Shapes[i].Detail, eng::RenderShapeDetail::Near);
            farShapes += eng::DrawnAt(shapes->Shapes[i].Detail, eng::RenderShapeDetail::Far);
        }
    }
    auto sidePixels = [&](const eng::Image& image) {
        int n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) n += ShadeOf(image.GetPixel(x, y), usa);
        return n;
    };
    // Were the ground itself to match the side's colour, the later pixel counts would prove
    // nothing about the figure.
    ASSERT_EQ(sidePixels(empty), 0);

    // About 45 pixels tall: the whole figure.
    const eng::Image near = Render(Camera({-8, 1.5f, 8}, {0, 0.9f, 0}), "near");
    EXPECT_EQ(renderer.LastStats().far, 0);
    EXPECT_EQ(renderer.LastStats().shapes - groundShapes, nearShapes);
    EXPECT_GT(sidePixels(near), 200);
    // About 6 pixels tall: fewer shapes, still seen in his side's colour.
    const eng::Image far = Render(Camera({-60, 10, 60}, {0, 0.9f, 0}), "far");
    EXPECT_GT(renderer.LastStats().far, 0);
    EXPECT_EQ(renderer.LastStats().shapes - groundShapes, farShapes);
    // Without this the two equalities above would also hold for a figure that has no reduced form.
    EXPECT_LT(farShapes, nearShapes);
    EXPECT_GT(sidePixels(far), 4);
}

}  // namespace
