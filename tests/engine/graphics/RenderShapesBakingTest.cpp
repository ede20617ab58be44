/*
 * Bakes templates built from RenderShapesAuthoring scripts and checks the entity components that
 * result. Each test fills the templates scene, bakes through a BakeContext, then reads
 * RenderShapes, RenderTint or RenderFlash back from the entity manager and, where it matters, the
 * context's warnings. The fixture registers the bakers before a context uses them. The flash test
 * goes on to instantiate the baked prefab and step the world, since birth stamps and destruction
 * come from system updates and not from baking.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/transforms/Transforms.h"

namespace eng {
namespace {

// Compares element by element with an absolute tolerance of 1e-5, because rotations built from
// degrees carry float rounding that an exact comparison would reject.
bool NearMatrix(const float4x4& a, const float4x4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-5f) return false;
    return true;
}

// Takes the rotation as Euler angles in degrees and stores it as a quaternion. The defaults give
// an unrotated, white, untinted shape at the object's origin.
RenderShapeDefinition Shape(RenderShapeType type, float3 size, float3 offset = float3(0.0f),
                            float3 euler = float3(0.0f), float3 colour = float3(1.0f), bool tinted = false) {
    RenderShapeDefinition d;
    d.shape = type;
    d.size = size;
    d.offset = offset;
    d.rotation = math::eulerDegrees(euler);
    d.colour = colour;
    d.tintBySide = tinted;
    return d;
}

struct RenderShapesBakingTest : testing::Test {
    Scene templates{"templates"};
    World world;
    // Refers into world, so world has to stay declared above it: members are initialised in
    // declaration order.
    EntityManager& em = world.GetEntityManager();
    BakerRegistry bakers;

    // The systems matter to the flash test, which updates the world; the baking checks read
    // components straight after the bake.
    RenderShapesBakingTest() {
        RegisterGraphicsBakers(bakers);
        AddTransformSystems(world);
        AddGraphicsSystems(world);
    }
};

TEST_F(RenderShapesBakingTest, ShapesBakeOntoTheirObjectsEntityInItsSpace) {
    GameObject& tank = templates.CreateObject("Tank");
    auto& hull = tank.AddScript<RenderShapesAuthoring>();
    hull.shapes = {Shape(RenderShapeType::Box, {3, 1, 6}, {0, 0.5f, 0}, {0, 0, 0}, {0.8f, 0.8f, 0.8f}, true),
                   Shape(RenderShapeType::Line, {0, 0, 4}, {0, 1, -2}, {0, 90, 0}, {1, 1, 0})};
    // A second script on the same object adds to the first.
    tank.AddScript<RenderShapesAuthoring>().shapes = {Shape(RenderShapeType::Cylinder, {1, 0.2f, 1})};
    GameObject& turret = templates.CreateObject("Turret", &tank);
    turret.GetTransform().localPosition = {0, 1, 0};
    turret.AddScript<RenderShapesAuthoring>().shapes = {Shape(RenderShapeType::Sphere, {2, 2, 2})};

    BakeContext context(em, bakers);
    const Entity root = context.BakeTemplate(tank);
    ASSERT_TRUE(context.Warnings().empty()) << context.Warnings().front();
    // Entry 1 of the linked group is taken as the turret; the Parent check below confirms that it
    // hangs from the root.
    const Entity turretEntity = em.GetBuffer<LinkedEntityGroup>(root)[1].Value;

    const RenderShapes shapes = em.GetComponentData<RenderShapes>(root);
    // Two shapes from the first script and one from the second share a single component, in the
    // order the scripts were added, so the cylinder lands at index 2.
    ASSERT_EQ(shapes.ShapeCount, 3);
    EXPECT_EQ(shapes.Shapes[0].Type, RenderShapeType::Box);
    EXPECT_TRUE(shapes.Shapes[0].Tinted);
    EXPECT_EQ(shapes.Shapes[0].Colour, float4(0.8f, 0.8f, 0.8f, 1.0f));
    // Size becomes the scale of the local matrix, so a 3 x 1 x 6 box is the shape scaled by (3, 1,
    // 6) and moved up by 0.5.
    EXPECT_TRUE(NearMatrix(shapes.Shapes[0].Local, math::trs(float3(0, 0.5f, 0), math::identity(), float3(3, 1, 6))));
    // A line is its length along z; its other sizes do not stretch it.
    EXPECT_FALSE(shapes.Shapes[1].Tinted);
    // The definition's size is (0, 0, 4) but the expected scale is (1, 1, 4): the zeros in x and y
    // are replaced by 1, which keeps the matrix from collapsing.
    EXPECT_TRUE(NearMatrix(shapes.Shapes[1].Local,
                           math::trs(float3(0, 1, -2), math::eulerDegrees(float3(0, 90, 0)), float3(1, 1, 4))));
    EXPECT_EQ(shapes.Shapes[2].Type, RenderShapeType::Cylinder);

    // The turret's shapes are its own, so they turn with it.
    const RenderShapes turretShapes = em.GetComponentData<RenderShapes>(turretEntity);
    ASSERT_EQ(turretShapes.ShapeCount, 1);
    // The turret object sits at (0, 1, 0), yet the shape's matrix has no translation: shape
    // matrices are relative to their own entity and leave out the object's position.
    EXPECT_TRUE(NearMatrix(turretShapes.Shapes[0].Local, math::trs(float3(0.0f), math::identity(), float3(2.0f))));
    EXPECT_EQ(em.GetComponentData<Parent>(turretEntity).Value, root);
    EXPECT_TRUE(em.HasComponent<RenderTint>(root));
    // Both entities get a tint component, and it starts out white until something sets a side's
    // colour.
    EXPECT_EQ(em.GetComponentData<RenderTint>(turretEntity).Colour, float4(1.0f));
    // visibleSeconds was left at its default, so no flash component is added.
    EXPECT_FALSE(em.HasComponent<RenderFlash>(root));
}

TEST_F(RenderShapesBakingTest, ShapesThatCannotBeDrawnAreDroppedWithAWarning) {
    struct Case {
        const char* name;
        RenderShapeDefinition shape;
        bool kept;
    };
    // A solid is dropped for a zero or negative size, while a line needs only its z: (0, 0, 2) is
    // kept and (1, 1, 0) is not.
    const Case cases[] = {
        {"flat box", Shape(RenderShapeType::Box, {1, 0, 1}), false},
        {"negative sphere", Shape(RenderShapeType::Sphere, {-1, 1, 1}), false},
        {"line without length", Shape(RenderShapeType::Line, {1, 1, 0}), false},
        {"line with no width", Shape(RenderShapeType::Line, {0, 0, 2}), true},
        {"plane", Shape(RenderShapeType::Plane, {10, 1, 10}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& object = templates.CreateObject(c.name);
        object.AddScript<RenderShapesAuthoring>().shapes = {c.shape};
        // A fresh context per case makes the warning count below belong to this shape alone.
        BakeContext context(em, bakers);
        const Entity e = context.BakeTemplate(object);
        // Dropping the only shape still leaves a RenderShapes component on the entity, with a
        // count of 0.
        EXPECT_EQ(em.GetComponentData<RenderShapes>(e).ShapeCount, c.kept ? 1 : 0);
        // Fatal on purpose: the text check below indexes the first warning.
        ASSERT_EQ(context.Warnings().size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_NE(context.Warnings()[0].find("render shape 0: size must be above zero"), std::string::npos);
        }
    }

    GameObject& crowded = templates.CreateObject("Crowded");
    auto& many = crowded.AddScript<RenderShapesAuthoring>();
    // Two shapes over the limit give one warning for the whole object, not one per lost shape, and
    // the list is cut at MaxShapes.
    many.shapes.assign(RenderShapes::MaxShapes + 2, Shape(RenderShapeType::Box, {1, 1, 1}));
    BakeContext context(em, bakers);
    EXPECT_EQ(em.GetComponentData<RenderShapes>(context.BakeTemplate(crowded)).ShapeCount, RenderShapes::MaxShapes);
    ASSERT_EQ(context.Warnings().size(), 1u);
    EXPECT_NE(context.Warnings()[0].find("more render shapes than one entity holds"), std::string::npos);
}

TEST_F(RenderShapesBakingTest, FlashesAreStampedWhenTheirInstanceFirstAppears) {
    GameObject& flash = templates.CreateObject("Flash");
    auto& look = flash.AddScript<RenderShapesAuthoring>();
    look.shapes = {Shape(RenderShapeType::Sphere, {1, 1, 1})};
    look.visibleSeconds = 0.1f;
    BakeContext context(em, bakers);
    const Entity prefab = context.BakeTemplate(flash);
    ASSERT_EQ(em.GetComponentData<RenderFlash>(prefab).Seconds, 0.1f);

    world.Update(0.5f);
    const Entity first = em.Instantiate(prefab);
    // A negative BornAt means not stamped yet; the copy inherits it from the prefab.
    EXPECT_LT(em.GetComponentData<RenderFlash>(first).BornAt, 0.0);
    world.Update(0.25f);
    // The stamp is the world time of the first update that sees the instance: 0.5 + 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(em.GetComponentData<RenderFlash>(first).BornAt, 0.75);
    // Copied now because the next update destroys the entity, and the visibility checks at the end
    // still need its values.
    const RenderFlash stamped = em.GetComponentData<RenderFlash>(first);
    const Entity second = em.Instantiate(prefab);
    world.Update(0.25f);
    EXPECT_FALSE(em.Exists(first));  // its 0.1 s are over: destroyed, not kept for the battle's life
    EXPECT_DOUBLE_EQ(em.GetComponentData<RenderFlash>(second).BornAt, 1.0);
    EXPECT_LT(em.GetComponentData<RenderFlash>(prefab).BornAt, 0.0);  // templates are left alone
    world.Update(0.05f);
    EXPECT_TRUE(em.Exists(second));  // still within its time
    // The second flash was stamped at 1.0, so this step brings its age to 0.05 + 0.05 = 0.1 s, and
    // reaching its full time is enough to end it.
    world.Update(0.05f);
    EXPECT_FALSE(em.Exists(second));
    EXPECT_TRUE(em.Exists(prefab));

    // Born at 0.75 with 0.1 s to live, it ends around 0.85: 0.84 is inside and 0.86 outside.
    EXPECT_TRUE(stamped.IsVisible(0.75));
    EXPECT_TRUE(stamped.IsVisible(0.84));
    EXPECT_FALSE(stamped.IsVisible(0.86));
    // An unstamped flash counts as visible however late the time is, so it is not hidden before
    // its first update.
    EXPECT_TRUE((RenderFlash{0.1f, -1.0}.IsVisible(100.0)));
}

}  // namespace
}  // namespace eng
