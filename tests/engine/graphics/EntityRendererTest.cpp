/*
 * Draws small scenes of entities into an offscreen target and compares single pixels with colours
 * worked out on the CPU. The fixture supplies a ground plane, a fixed light and a fixed camera; a
 * test places shapes on entities, renders at a chosen time, projects world points through the same
 * camera to find the pixels to read, and checks the counters of the latest draw. The cases cover
 * tints, prefabs, flashes, lines, animated poses with attachments, and the switch between near and
 * far shapes.
 */
#include "engine/graphics/EntityRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/transforms/Transforms.h"

namespace eng {
namespace {

constexpr int Width = 160;
constexpr int Height = 120;
const float4 Sky(0.1f, 0.2f, 0.9f, 1.0f);
const float4 Grass(0.2f, 0.6f, 0.2f, 1.0f);

// Ambient and full diffuse add up to at most 0.9, so a lit colour with channels up to 1 is not
// clipped and stays comparable.
DirectionalLight TestLight() {
    DirectionalLight light;
    light.direction = math::normalize(float3(0.3f, -1.0f, 0.5f));
    light.colour = float3(0.6f);
    light.ambient = float3(0.3f);
    return light;
}

// A top face in the test light.
float4 LitTop(float4 colour) {
    const DirectionalLight light = TestLight();
    // The normal of a top face is +y, so the cosine to the light is just -direction.y, here 1 /
    // sqrt(1.34) = 0.864. White then comes out as 0.3 + 0.6 * 0.864 = 0.818 in each channel.
    const float diffuse = std::max(-light.direction.y, 0.0f);
    return float4(float3(colour) * (light.ambient + light.colour * diffuse), colour.a);
}

// Alpha is left out, and each colour channel may be off by two and a half steps of an 8-bit target
// to absorb rounding.
bool Near(float4 a, float4 b, float tolerance = 2.5f / 255.0f) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

std::string Describe(float4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Ten up, ten back and pitched 45 degrees down, the camera looks straight at the world origin and
// sees both top faces and ground. Render and PixelAt both build it here, so a projected point and
// the drawn image agree.
Camera DownwardCamera(RenderTarget* target) {
    Camera camera;
    camera.position = float3(0.0f, 10.0f, -10.0f);
    camera.rotation = math::eulerDegrees(float3(45.0f, 0.0f, 0.0f));
    camera.farClipPlane = 100.0f;
    camera.targetTexture = target;
    camera.backgroundColour = Sky;
    return camera;
}

RenderShape Shape(RenderShapeType type, float3 centre, float3 size, float4 colour, bool tinted = false,
                  float3 euler = float3(0.0f)) {
    RenderShape s;
    s.Type = type;
    // The size goes in as the scale of the local matrix, so a box of size 2 centred at y = 1
    // reaches from y = 0 to y = 2.
    s.Local = math::trs(centre, math::eulerDegrees(euler), size);
    s.Colour = colour;
    s.Tinted = tinted;
    return s;
}

class EntityRendererTest : public testing::Test {
protected:
    // The light is set for each test because the GL context is fetched from Get() and not owned by
    // the fixture. The ground is an entity like the others, so the draw counters in the tests
    // include it.
    void SetUp() override {
        REQUIRE_GL(gl);
        std::string error;
        target = RenderTarget::Create(Width, Height, error);
        ASSERT_TRUE(target) << error;
        gl.renderer->light = TestLight();
        RenderShapes ground;
        ground.Add(Shape(RenderShapeType::Plane, float3(0.0f), {100, 1, 100}, Grass));
        Place(ground, float3(0.0f));
    }

    Entity Place(const RenderShapes& shapes, float3 position, float yawDegrees = 0) {
        const Entity e = em.CreateEntity<LocalToWorld>();
        em.SetComponentData(e, LocalToWorld{math::trs(position, math::eulerDegrees(float3(0, yawDegrees, 0)), 1.0f)});
        em.AddComponentData(e, shapes);
        return e;
    }
    Entity PlaceBox(float3 position, float4 colour, bool tinted = false) {
        RenderShapes shapes;
        shapes.Add(Shape(RenderShapeType::Box, {0, 1, 0}, {2, 2, 2}, colour, tinted));
        return Place(shapes, position);
    }

    Image Render(double time) {
        renderer.Draw(*gl.renderer, DownwardCamera(target.get()), time);
        return gl.device->ReadPixels(target.get());
    }
    // This reads whatever surface covers the point on screen, so a probe has to lie on a visible
    // face; a point hidden behind a box would return the box's colour.
    float4 PixelAt(const Image& image, float3 world) const {
        const float3 s = DownwardCamera(target.get()).WorldToScreenPoint(world);
        return image.GetPixel(int(s.x), int(s.y));
    }

    GlTestContext& gl = GlTestContext::Get();
    std::unique_ptr<RenderTarget> target;
    // The order of these members matters: em refers into world and renderer is built on em, so
    // world must be constructed before them and destroyed after them.
    World world;
    EntityManager& em = world.GetEntityManager();
    EntityRenderer renderer{em};
};

TEST_F(EntityRendererTest, EntitiesAreDrawnAtTheirWorldMatricesInTheirTints) {
    const float4 white(1.0f), grey(0.8f, 0.8f, 0.8f, 1.0f), red(0.9f, 0.1f, 0.1f, 1.0f);
    // Tinted by side; a wreck (only its brightness changed, its shapes not tinted); a template.
    const Entity unit = PlaceBox({-4, 0, 0}, white, true);
    // The shape is tinted and white, so the tint's red comes through unchanged.
    em.AddComponentData(unit, RenderTint{red, 1.0f});
    const Entity wreck = PlaceBox({0, 0, 0}, grey);
    // The same red must not show here, since the shape is not tinted. Only the brightness counts:
    // 0.8 * 0.4 = 0.32 before lighting.
    em.AddComponentData(wreck, RenderTint{red, 0.4f});
    const Entity templ = PlaceBox({4, 0, 0}, white);
    em.AddComponent<Prefab>(templ);
    // Turned a quarter about y: its shape 3 ahead of it ends up 3 to its right.
    RenderShapes turret;
    // With a yaw of 90 degrees local +z becomes world +x, so from (2, 0, 4) the box lands at (5,
    // 0.5, 4) with its top at y = 1. Unturned it would stand at z = 7.
    turret.Add(Shape(RenderShapeType::Box, {0, 0.5f, 3}, {1, 1, 1}, white));
    Place(turret, {2, 0, 4}, 90.0f);

    const Image image = Render(0.0);
    EXPECT_EQ(renderer.LastStats().entities, 4);  // ground, unit, wreck, turret
    EXPECT_EQ(renderer.LastStats().shapes, 4);

    struct Probe {
        const char* what;
        float3 at;
        float4 expected;
    };
    const Probe probes[] = {
        {"tinted unit", {-4, 2, 0}, LitTop(red)},
        {"wreck", {0, 2, 0}, LitTop(grey * 0.4f)},
        {"template", {4, 0, 0}, LitTop(Grass)},
        {"turned shape", {5, 1, 4}, LitTop(white)},
        {"where the shape was before turning", {2, 0, 7}, LitTop(Grass)},
        {"open ground", {-2, 0, 4}, LitTop(Grass)},
    };
    for (const Probe& p : probes) {
        const float4 pixel = PixelAt(image, p.at);
        EXPECT_TRUE(Near(pixel, p.expected)) << p.what << ": " << Describe(pixel) << " want " << Describe(p.expected);
    }
}

TEST_F(EntityRendererTest, FlashesShowForTheirSecondsAndTracersRunAlongTheEntity) {
    const float4 yellow(1.0f, 0.9f, 0.2f, 1.0f);
    const Entity flash = PlaceBox({-4, 0, 0}, yellow);
    em.AddComponentData(flash, RenderFlash{0.1f, 2.0});
    // It stays visible in all three frames. Had drawing it at 2.0 stamped it, it would be gone by
    // 2.2 like the other one.
    const Entity fresh = PlaceBox({4, 0, 0}, yellow);  // not stamped yet: it has just appeared
    em.AddComponentData(fresh, RenderFlash{0.1f, -1.0});
    // A tracer 6 long lying along the entity's forward, here world +x.
    RenderShapes tracer;
    // The length is the z scale. Centred on its entity and turned to world x, the line runs from x
    // = -3 to x = 3 at z = 4.
    tracer.Add(Shape(RenderShapeType::Line, {0, 0, 0}, {1, 1, 6}, yellow));
    Place(tracer, {0, 0.05f, 4}, 90.0f);

    for (double time : {2.0, 2.05, 2.2}) {
        SCOPED_TRACE(time);
        const Image image = Render(time);
        const bool shown = time < 2.1;
        // Ground, fresh flash and tracer are drawn each time; the stamped flash is the fourth
        // until 2.0 + 0.1.
        EXPECT_EQ(renderer.LastStats().drawn, shown ? 4 : 3);
        EXPECT_EQ(Near(PixelAt(image, {-4, 2, 0}), LitTop(yellow)), shown);
        EXPECT_TRUE(Near(PixelAt(image, {4, 2, 0}), LitTop(yellow)));
        EXPECT_EQ(renderer.LastStats().lines, 1);

        // The line crosses the column under x = 0 and ends before x = +-3.5.
        auto lineNear = [&](float3 at) {
            const float3 s = DownwardCamera(target.get()).WorldToScreenPoint(at);
            // A line is thin and may fall one pixel beside the projected point, so the neighbours
            // are searched too. The colour looked for is the plain yellow, as lines are not lit.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (Near(image.GetPixel(int(s.x) + dx, int(s.y) + dy), yellow)) return true;
            return false;
        };
        EXPECT_TRUE(lineNear({0, 0.05f, 4}));
        EXPECT_TRUE(lineNear({2.5f, 0.05f, 4}));
        // A line that ignored the yaw would run along z from 1 to 7 and cross this point; the next
        // one lies past the end at x = 3.
        EXPECT_FALSE(lineNear({0, 0.05f, 6}));
        EXPECT_FALSE(lineNear({4.0f, 0.05f, 4}));
    }
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

TEST_F(EntityRendererTest, AnimatedModelsAreDrawnInTheirPoseAndWhatHangsOnThemFollows) {
    const float4 red(0.9f, 0.1f, 0.1f, 1.0f), blue(0.1f, 0.1f, 0.9f, 1.0f), white(1.0f);
    // A model whose arm rests 3 to the left; its clip holds the arm 3 to the right.
    BakedClipSet set;
    set.AddNode("", -1, NodePose{});
    set.AddNode("Arm", 0, NodePose{{-3, 0, 0}, math::identity(), 1});
    // Anchor 0 stands for node 1, the arm. The gun's AttachmentAnchor{0} is an index into this
    // list, not a node number.
    set.SetAnchors({1});
    const BakedClipSet::Key<float3> right[] = {{0, {3, 0, 0}}};
    set.AddClip(1, false);
    set.AddTrack(1, right, {}, {});
    RenderShapes body;
    body.Add(Shape(RenderShapeType::Box, {0, 0.5f, -3}, {1, 1, 1}, white));  // on the model itself
    RenderShape arm = Shape(RenderShapeType::Box, {0, 1, 0}, {2, 2, 2}, red);
    arm.Node = 1;
    body.Add(arm);
    const Entity model = Place(body, {0, 0, 0});
    // The set is moved from here, so nothing may use it after this line.
    em.AddComponentData(model, AnimatorPose{BakedClipSet::Intern(std::move(set))});
    em.AddComponentData(model, AnimatorPlayback{});
    // Something held by the arm, 3.5 ahead of where the arm rests.
    RenderShapes held;
    held.Add(Shape(RenderShapeType::Box, {0, 0.5f, 0}, {1, 1, 1}, blue));
    const Entity gun = Place(held, {-3, 0, 3.5f});
    em.AddComponentData(gun, Parent{model});
    // The same numbers as the world position, because the parent model stands unturned at the
    // origin.
    em.AddComponentData(gun, LocalTransform::FromPosition({-3, 0, 3.5f}));
    em.AddComponentData(gun, AttachmentAnchor{0});

    struct Probe {
        const char* what;
        float3 at;
        float4 expected;
    };
    // The clip carries the arm from x = -3 to x = 3, and the gun must make the same shift of 6:
    // from (-3, 0, 3.5) to (3, 0, 3.5), with its top at y = 1.
    const Probe posed[] = {
        {"the arm where the clip holds it", {3, 2, 0}, LitTop(red)},
        {"not where it rests", {-3, 0, 0}, LitTop(Grass)},
        {"the gun moved with the arm", {3, 1, 3.5f}, LitTop(blue)},
        {"the model's own shape where it stands", {0, 1, -3}, LitTop(white)},
    };
    const Probe rest[] = {
        {"the arm at rest", {-3, 2, 0}, LitTop(red)},
        {"the gun where it is held at rest", {-3, 1, 3.5f}, LitTop(blue)},
        {"nothing where the clip would put them", {3, 0, 0}, LitTop(Grass)},
    };
    const Image image = Render(0.0);
    for (const Probe& p : posed) EXPECT_TRUE(Near(PixelAt(image, p.at), p.expected)) << p.what << " " << Describe(PixelAt(image, p.at));
    // The entities are left as they are, so the second image differs only by the renderer's switch
    // and must show the rest pose.
    renderer.SetPosing(false);
    const Image still = Render(0.0);
    for (const Probe& p : rest) EXPECT_TRUE(Near(PixelAt(still, p.at), p.expected)) << p.what << " " << Describe(PixelAt(still, p.at));
    // Drawing never moved anything in the world.
    EXPECT_EQ(math::position(em.GetComponentData<LocalToWorld>(gun).Value), float3(-3, 0, 3.5f));
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

TEST_F(EntityRendererTest, ModelsSmallOnScreenShowTheirFarShapesInsteadOfTheirNearOnes) {
    const float4 white(1.0f), red(0.9f, 0.1f, 0.1f, 1.0f), blue(0.1f, 0.1f, 0.9f, 1.0f);
    // 3 tall: a body at every size, an arm beside it only near, a hat on it only far.
    RenderShapes model;
    model.Add(Shape(RenderShapeType::Box, {0, 1, 0}, {1, 2, 1}, white));
    RenderShape arm = Shape(RenderShapeType::Box, {1, 1, 0}, {0.8f, 0.8f, 0.8f}, red);
    arm.Detail = RenderShapeDetail::Near;
    model.Add(arm);
    RenderShape hat = Shape(RenderShapeType::Box, {0, 2.5f, 0}, {1, 1, 1}, blue);
    hat.Detail = RenderShapeDetail::Far;
    model.Add(hat);
    // The farthest corner of the hat is at (0.5, 3, 0.5), and 0.25 + 9 + 0.25 = 9.5.
    ASSERT_NEAR(model.RestReach(), std::sqrt(9.5f), 0.01f);  // to the hat's top corners
    // The probes aim at the middle of a box, so the face seen may be a side with other shading
    // than LitTop. The light is grey and keeps the ratios between channels, which is why these
    // compare channels with each other; white and grass pass neither test.
    auto reddish = [](float4 c) { return c.r > 2 * c.g && c.r > 2 * c.b; };
    auto bluish = [](float4 c) { return c.b > 2 * c.r && c.b > 2 * c.g; };

    // This camera shows its reach about 23 pixels long at z = 0 and 13 at z = 14.
    struct Case {
        const char* what;
        float3 at;
        float scale;
        float nearPixels;
        bool near;
    };
    // At z = 14 the reach of about 13 pixels is under the limit of 16, so the far shapes show.
    // Doubling the scale brings it to about 26 and back to near, and a limit of 0 is never
    // undercut.
    const Case cases[] = {
        {"near the camera", {0, 0, 0}, 1, 16, true},
        {"far off", {0, 0, 14}, 1, 16, false},
        {"as far off, twice the size", {-4, 0, 14}, 2, 16, true},
        {"far off, with far detail turned off", {0, 0, 14}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Entity e = Place(model, c.at);
        // Place writes a scale of 1, so the matrix is written again with the scale of the case.
        em.SetComponentData(e, LocalToWorld{math::trs(c.at, math::identity(), c.scale)});
        renderer.SetNearDetailPixels(c.nearPixels);
        const Image image = Render(0.0);
        EXPECT_EQ(renderer.LastStats().far, c.near ? 0 : 1);
        EXPECT_EQ(renderer.LastStats().shapes, 1 + 2);  // the ground, the body and one of the two
        EXPECT_EQ(reddish(PixelAt(image, c.at + float3(1, 1, 0) * c.scale)), c.near) << "the arm";
        EXPECT_EQ(bluish(PixelAt(image, c.at + float3(0, 2.5f, 0) * c.scale)), !c.near) << "the hat";
        // Without this the models of earlier cases would stay in the scene and add to the
        // counters, which expect the ground and one model.
        em.DestroyEntity(e);
    }
}

}  // namespace
}  // namespace eng
