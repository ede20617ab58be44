/*
 * Checks that the physics stage rebuilds its bodies from the entities at each fixed step, by
 * casting one ray before and after a collider is removed.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/transforms/Transforms.h"

using namespace eng;

TEST(PhysicsStage, RebuildsEachFixedStepAndDropsRemovedColliders) {
    World world;
    AddTransformSystems(world);
    AddPhysicsSystems(world);
    EntityManager& em = world.GetEntityManager();
    Entity target = em.CreateEntity<LocalTransform, LocalToWorld>();
    em.SetComponentData(target, LocalTransform::FromPosition({0, 0, 10}));
    em.AddComponentData(target, PhysicsCollider::Single(ColliderShape::Sphere({0, 0, 0}, 1)));
    Entity prefab = em.CreateEntity<Prefab, LocalToWorld>();  // templates are no bodies
    // This sphere would enclose the ray's start, so if the prefab counted as a body it would be
    // hit first.
    em.AddComponentData(prefab, PhysicsCollider::Single(ColliderShape::Sphere({0, 0, 0}, 100)));

    world.Update(1.0f / 60);  // fixed step sees the identity matrix from before the transform update
    world.Update(1.0f / 60);
    // The reference is kept across the later update, so the casts below see each rebuild.
    const PhysicsWorld& physics = GetPhysicsWorld(world);
    RaycastHit hit;
    ASSERT_TRUE(physics.CastRay({{0, 0, 0}, {0, 0, 20}}, hit));
    EXPECT_EQ(hit.Entity, target);
    // Centre at 10 less radius 1.
    EXPECT_NEAR(hit.Position.z, 9, 1e-4f);

    em.RemoveComponent<PhysicsCollider>(target);
    EXPECT_TRUE(physics.CastRay({{0, 0, 0}, {0, 0, 20}}, hit));  // until the next rebuild
    world.Update(1.0f / 60);
    EXPECT_FALSE(physics.CastRay({{0, 0, 0}, {0, 0, 20}}, hit));
}
