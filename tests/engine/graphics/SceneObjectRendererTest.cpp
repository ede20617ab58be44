/*
 * Draws a tree of scene objects into an off-screen target and compares it with the same tree baked
 * into entities, pixel by pixel. Both paths start from one template and go through the same Draw
 * helper, which submits entities, scene objects or both within one frame and reads the pixels
 * back. The entities need a world update before they are drawn, while the scene objects are
 * submitted straight from the scene. A second test checks what the object renderer leaves out,
 * using its statistics and an image of the empty scene.
 */
#include "engine/graphics/SceneObjectRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Scene.h"
#include "engine/transforms/Transforms.h"

namespace eng {
namespace {

constexpr int Width = 160;
constexpr int Height = 120;
// Blue with little red, so background pixels cannot pass the red test that looks for tinted
// shapes.
const float4 Sky(0.1f, 0.2f, 0.9f, 1.0f);
const float4 Red(0.9f, 0.2f, 0.1f, 1.0f);

// Here colour comes before the tint flag and the Euler angles, and offset and colour have no
// defaults.
RenderShapeDefinition Shape(RenderShapeType type, float3 size, float3 offset, float3 colour, bool tinted = false,
                            float3 euler = float3(0.0f)) {
    RenderShapeDefinition d;
    d.shape = type;
    d.size = size;
    d.offset = offset;
    d.rotation = math::eulerDegrees(euler);
    d.colour = colour;
    d.tintBySide = tinted;
    return d;
}

// Stands 6 up and 9 back, pitched 30 degrees down, so its centre ray meets the ground near z = -9
// + 6 / tan 30° = 1.4, close to where the tank is placed.
Camera TestCamera(RenderTarget* target) {
    Camera camera;
    camera.position = float3(0.0f, 6.0f, -9.0f);
    camera.rotation = math::eulerDegrees(float3(30.0f, 0.0f, 0.0f));
    camera.farClipPlane = 100.0f;
    camera.targetTexture = target;
    camera.backgroundColour = Sky;
    return camera;
}

struct SceneObjectRendererTest : testing::Test {
    GlTestContext& gl = GlTestContext::Get();
    std::unique_ptr<RenderTarget> target;
    Scene templates{"templates"};
    Scene scene{"scene"};
    World world;
    EntityManager& em = world.GetEntityManager();
    BakerRegistry bakers;
    // The callback supplies the tint that baked entities carry as a component. It returns the same
    // red for every object, matching what the comparison test writes to the entities.
    SceneObjectRenderer objects{[](const GameObject&) { return RenderTint{Red, 1.0f}; }};
    EntityRenderer entities{em};

    // Done here and not in a constructor because a fatal gtest assertion returns from its
    // function, which only a void function allows.
    void SetUp() override {
        REQUIRE_GL(gl);
        std::string error;
        target = RenderTarget::Create(Width, Height, error);
        ASSERT_TRUE(target) << error;
        RegisterGraphicsBakers(bakers);
        AddTransformSystems(world);
    }

    // A small tank: a tinted hull with a turned turret and its barrel, an aerial line and the ground.
    GameObject& Tank() {
        // Built in the templates scene, which Draw never submits, so the tank shows up only once
        // it has been instantiated.
        GameObject& tank = templates.CreateObject("Tank");
        tank.AddScript<RenderShapesAuthoring>().shapes = {
            Shape(RenderShapeType::Box, {3, 1.2f, 5}, {0, 0.6f, 0}, {1, 1, 1}, true),
            Shape(RenderShapeType::Plane, {30, 1, 30}, {0, 0, 0}, {0.2f, 0.6f, 0.2f}),
            Shape(RenderShapeType::Line, {0, 0, 2}, {1, 2.5f, -1}, {1, 1, 0}, false, {-90, 0, 0})};
        GameObject& turret = templates.CreateObject("Turret", &tank);
        turret.GetTransform().localPosition = {0, 1.6f, 0};
        turret.GetTransform().localRotation = math::eulerDegrees(float3(0, 35, 0));
        // The 90 degree turn about x lays the capsule's long y axis along z, making it a barrel.
        // In the hull, -90 turns the line's z axis upwards in the same way.
        turret.AddScript<RenderShapesAuthoring>().shapes = {
            Shape(RenderShapeType::Cylinder, {2, 0.8f, 2}, {0, 0, 0}, {0.9f, 0.9f, 0.9f}, true),
            Shape(RenderShapeType::Capsule, {0.3f, 3, 0.3f}, {0, 0, 1.8f}, {0.3f, 0.3f, 0.3f}, false, {90, 0, 0}),
            Shape(RenderShapeType::Sphere, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0.8f, 0.7f, 0.5f})};
        return tank;
    }

    // Submissions have to fall between BeginFrame and EndFrame, and the pixels are read after the
    // frame has ended. Passing false for one path isolates the other.
    Image Draw(bool withEntities, bool withObjects) {
        gl.renderer->BeginFrame(TestCamera(target.get()));
        if (withEntities) entities.Submit(*gl.renderer, 0.0);
        if (withObjects) objects.Submit(*gl.renderer, scene);
        gl.renderer->EndFrame();
        return gl.device->ReadPixels(target.get());
    }
};

TEST_F(SceneObjectRendererTest, ASceneObjectTreeLooksExactlyLikeTheSameTreeBakedIntoEntities) {
    GameObject& tank = Tank();
    const float3 at(0.5f, 0, 1);
    const quaternion facing = math::eulerDegrees(float3(0, -20, 0));

    // Baked, placed and tinted as the battle would.
    BakeContext context(em, bakers);
    const Entity entity = em.Instantiate(context.BakeTemplate(tank));
    em.SetComponentData(entity, LocalTransform::FromPositionRotation(at, facing));
    // Each entity in the group has its own tint, so colouring the root alone would leave the
    // turret white. Setting existing components changes no entity's layout, so the buffer can be
    // walked meanwhile.
    for (const LinkedEntityGroup& member : em.GetBuffer<LinkedEntityGroup>(entity))
        em.SetComponentData(member.Value, RenderTint{Red, 1.0f});
    // Runs the transform systems so that the placement set above reaches the world matrices of the
    // tank and its turret before drawing.
    world.Update(1.0f / 60.0f);
    const Image baked = Draw(true, false);

    // The same tree as scene objects.
    scene.Instantiate(tank, at, facing);
    const Image drawn = Draw(false, true);

    EXPECT_EQ(objects.LastStats().objects, 2);
    // Hull and turret hold three shapes each; the aerial is counted under lines, which leaves
    // five.
    EXPECT_EQ(objects.LastStats().shapes, 5);
    EXPECT_EQ(objects.LastStats().lines, 1);
    int differing = 0, red = 0, worst = 0;
    // Works on single channel bytes and lets them differ by 1. The worst difference is kept only
    // for the failure message.
    for (size_t i = 0; i < baked.Bytes().size(); ++i) {
        const int d = std::abs(int(baked.Bytes()[i]) - int(drawn.Bytes()[i]));
        differing += d > 1;
        worst = std::max(worst, d);
    }
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const float4 p = drawn.GetPixel(x, y);
            // Accepts shaded red as long as red is at least twice the other channels. The yellow
            // line fails on green, the grey barrel on both, and the sky on its low red.
            red += p.r > 0.3f && p.g < 0.5f * p.r && p.b < 0.5f * p.r;
        }
    // Both ways of placing the tree round differently in the last bit at most.
    EXPECT_EQ(differing, 0) << "worst channel difference " << worst;
    // Guards against two images that match only because both are blank or untinted.
    EXPECT_GT(red, 200) << "the tinted hull and turret show in the side's colour";
}

TEST_F(SceneObjectRendererTest, InactiveObjectsDisabledShapesAndFlashesAreNotDrawn) {
    const Image empty = Draw(false, true);
    // Instantiate returns the copy, so switching its parts off below leaves the template alone.
    GameObject& tank = scene.Instantiate(Tank());
    tank.FindChild("Turret")->SetActive(false);
    GameObject& flash = scene.CreateObject("Flash");
    auto& flashShapes = flash.AddScript<RenderShapesAuthoring>();
    flashShapes.shapes = {Shape(RenderShapeType::Sphere, {3, 3, 3}, {0, 1, 0}, {1, 1, 0})};
    // A visible time marks the shapes as a flash, which this renderer skips even though the object
    // is active.
    flashShapes.visibleSeconds = 0.1f;

    // Reset so that the count below comes from the next draw alone.
    objects.ResetStats();
    Draw(false, true);
    EXPECT_EQ(objects.LastStats().objects, 1);  // the hull only

    // Disables the script while its object stays active, a different way to be skipped than the
    // turret's.
    tank.GetScript<RenderShapesAuthoring>()->SetEnabled(false);
    objects.ResetStats();
    const Image none = Draw(false, true);
    EXPECT_EQ(objects.LastStats().objects, 0);
    // An exact match is fair here: nothing is drawn, so there is no transform rounding to allow
    // for.
    EXPECT_TRUE(std::equal(none.Bytes().begin(), none.Bytes().end(), empty.Bytes().begin()));
}

}  // namespace
}  // namespace eng
