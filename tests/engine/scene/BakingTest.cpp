/*
 * Bakes a small tank, described as GameObjects with authoring scripts, into ECS prefab entities
 * and checks the result. The fixture builds the object tree and registers the bakers; each test
 * then makes its own BakeContext and bakes from the tank's root. Baking follows the gun's
 * references, so the shell becomes a prefab without being asked for. The second test also
 * instantiates the prefab and updates the world once before reading the child and world
 * transforms.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicsCollider.h"
#include "engine/scene/Baker.h"
#include "engine/scene/ColliderAuthoring.h"
#include "engine/scene/Scene.h"
#include "engine/transforms/Transforms.h"

using namespace eng;

namespace {
// Holds two entity references with different fates on instantiation: turret lies inside the tank's
// own group, shell lies outside it.
struct Gun {
    float reach = 0;
    Entity shell;
    Entity turret;
};
struct Shot {
    float speed = 0;
};

struct GunAuthoring : Script {
    float reach = 10;
    TemplateRef shell;
    const GameObject* turret = nullptr;
};
struct ShotAuthoring : Script {
    float speed = 50;
};

struct GunBaker : Baker<GunAuthoring> {
    void Bake(const GunAuthoring& a) override {
        Entity e = GetEntity(TransformUsageFlags::Dynamic);
        AddComponent(e, Gun{a.reach, GetEntity(a.shell, TransformUsageFlags::Dynamic),
                            GetEntity(a.turret, TransformUsageFlags::Dynamic)});
    }
};
struct ShotBaker : Baker<ShotAuthoring> {
    void Bake(const ShotAuthoring& a) override { AddComponent(GetEntity(TransformUsageFlags::Dynamic), Shot{a.speed}); }
};
}  // namespace

// Names the members of Gun that hold entities. The instance test expects turret to follow the copy
// while shell keeps its value.
ECS_ENTITY_FIELDS(Gun, shell, turret);

struct BakingFixture : ::testing::Test {
    Scene templates{"templates"};
    World world;
    // Bound to world, so it must stay declared after it: members are initialized in declaration
    // order.
    EntityManager& em = world.GetEntityManager();
    BakerRegistry bakers;

    GameObject* shellRoot = nullptr;
    GameObject* tankRoot = nullptr;
    GameObject* turret = nullptr;

    // The shell is created before the tank because the gun's TemplateRef needs its address. The
    // transform systems are needed by the test that reads Child and LocalToWorld after an update.
    BakingFixture() {
        bakers.Register<GunBaker>();
        bakers.Register<ShotBaker>();
        AddTransformSystems(world);

        shellRoot = &templates.CreateObject("Shell");
        shellRoot->AddScript<ShotAuthoring>().speed = 80;

        tankRoot = &templates.CreateObject("Tank");
        tankRoot->AddScript<BoxColliderAuthoring>().size = {2, 2, 4};
        turret = &templates.CreateObject("Turret", tankRoot);
        turret->GetTransform().localPosition = {0, 1.5f, 0.5f};
        auto& sphere = turret->AddScript<SphereColliderAuthoring>();
        sphere.radius = 0.5f;
        auto& gun = turret->AddScript<GunAuthoring>();
        gun.shell = TemplateRef{"shells/Shell", shellRoot};
        // The gun refers to the object it sits on, so the baked Gun must hold its own entity.
        gun.turret = turret;
        templates.CreateObject("Crew", tankRoot);  // no authoring: an entity without transform
    }
};

TEST_F(BakingFixture, TemplateTreeBakesIntoALinkedPrefabGroup) {
    BakeContext context(em, bakers);
    Entity tank = context.BakeTemplate(*tankRoot);
    ASSERT_TRUE(em.HasComponent<Prefab>(tank));
    auto group = em.GetBuffer<LinkedEntityGroup>(tank);
    ASSERT_EQ(group.Length(), 3);  // tank, turret, crew; the shell is a template of its own
    Entity turretEntity = group[1].Value;
    EXPECT_EQ(em.GetComponentData<Parent>(turretEntity).Value, tank);
    EXPECT_FLOAT_EQ(em.GetComponentData<LocalTransform>(turretEntity).Position.y, 1.5f);
    EXPECT_FALSE(em.HasComponent<LocalTransform>(group[2].Value));

    Gun gun = em.GetComponentData<Gun>(turretEntity);
    EXPECT_EQ(gun.turret, turretEntity);
    ASSERT_TRUE(em.HasComponent<Prefab>(gun.shell));
    EXPECT_EQ(em.GetComponentData<Shot>(gun.shell).speed, 80);
    EXPECT_EQ(context.BakeTemplate(*shellRoot), gun.shell);  // built once, shared

    // Both shapes belong to the root body, the turret's sphere placed in the root's space.
    auto collider = em.GetComponentData<PhysicsCollider>(tank);
    ASSERT_EQ(collider.ShapeCount, 2);
    EXPECT_FLOAT_EQ(collider.Shapes[1].Center.y, 1.5f);
    EXPECT_FALSE(em.HasComponent<PhysicsCollider>(turretEntity));
}

TEST_F(BakingFixture, InstancesPointAtTheirOwnPartsAndShareTheShellTemplate) {
    BakeContext context(em, bakers);
    Entity tank = context.BakeTemplate(*tankRoot);
    // Index 1 is the turret, as the root comes first in the group.
    Entity templateGun = em.GetBuffer<LinkedEntityGroup>(tank)[1].Value;
    Entity copy = em.Instantiate(tank);
    // Moves the root copy only. The turret's local x is 0, so its world x must come out as 10 + 0
    // = 10.
    em.SetComponentData(copy, LocalTransform::FromPosition({10, 0, 0}));
    world.Update(1.0f / 60);

    auto kids = em.GetBuffer<Child>(copy);
    ASSERT_EQ(kids.Length(), 1);
    Gun gun = em.GetComponentData<Gun>(kids[0].Value);
    EXPECT_EQ(gun.turret, kids[0].Value);
    EXPECT_EQ(gun.shell, em.GetComponentData<Gun>(templateGun).shell);
    EXPECT_FLOAT_EQ(em.GetComponentData<LocalToWorld>(kids[0].Value).Position().x, 10);
}
