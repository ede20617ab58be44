#include <gtest/gtest.h>

#include "engine/transforms/Transforms.h"

using namespace eng;

namespace {
void ExpectNear(float3 a, float3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct TransformWorld : ::testing::Test {
    World world;
    EntityManager& em = world.GetEntityManager();
    TransformWorld() { AddTransformSystems(world); }

    Entity Make(float3 position, quaternion rotation = math::identity(), Entity parent = {}) {
        Entity e = em.CreateEntity<LocalTransform, LocalToWorld>();
        em.SetComponentData(e, LocalTransform::FromPositionRotation(position, rotation));
        if (!parent.IsNull()) em.AddComponentData(e, Parent{parent});
        return e;
    }
};
}  // namespace

TEST_F(TransformWorld, TurretFollowsATurnedHull) {
    Entity hull = Make({10, 0, 0}, math::rotateY(math::radians(90)));
    Entity turret = Make({0, 2, 1}, math::identity(), hull);  // 1 ahead of the hull's centre
    world.Update(1.0f / 60);
    auto turretWorld = em.GetComponentData<LocalToWorld>(turret);
    // Hull faces +x, so "1 ahead" is +x in the world.
    ExpectNear(turretWorld.Position(), {11, 2, 0});
    ExpectNear(turretWorld.Forward(), {1, 0, 0});

    em.SetComponentData(hull, LocalTransform::FromPositionRotation({10, 0, 0}, math::rotateY(math::radians(180))));
    world.Update(1.0f / 60);
    ExpectNear(em.GetComponentData<LocalToWorld>(turret).Position(), {10, 2, -1});
}

TEST_F(TransformWorld, ChildBufferAppearsAtTheFirstUpdateAndFollowsLinks) {
    Entity hull = Make({0, 0, 0});
    Entity a = Make({1, 0, 0}, math::identity(), hull);
    Entity b = Make({2, 0, 0}, math::identity(), hull);
    EXPECT_FALSE(em.HasComponent<Child>(hull));
    world.Update(1.0f / 60);
    ASSERT_TRUE(em.HasComponent<Child>(hull));
    auto kids = em.GetBuffer<Child>(hull);
    ASSERT_EQ(kids.Length(), 2);
    EXPECT_EQ(kids[0].Value, a);
    EXPECT_EQ(kids[1].Value, b);

    em.DestroyEntity(a);
    em.RemoveComponent<Parent>(b);
    world.Update(1.0f / 60);
    EXPECT_EQ(em.GetBuffer<Child>(hull).Length(), 0);
    ExpectNear(em.GetComponentData<LocalToWorld>(b).Position(), {2, 0, 0});
}

TEST_F(TransformWorld, InstantiatedGroupKeepsAuthoredChildOrder) {
    Entity root = em.CreateEntity<Prefab, LocalTransform, LocalToWorld>();
    std::vector<Entity> members{root};
    // Children of different archetypes, so query order would differ from authored order.
    struct Crew {};
    Entity first = em.CreateEntity<Prefab, LocalTransform, LocalToWorld, Parent, Crew>();
    Entity second = em.CreateEntity<Prefab, LocalTransform, LocalToWorld, Parent>();
    for (Entity c : {first, second}) {
        em.SetComponentData(c, Parent{root});
        members.push_back(c);
    }
    auto group = em.AddBuffer<LinkedEntityGroup>(root);
    for (Entity m : members) group.Add({{}, m});

    Entity copy = em.Instantiate(root);
    world.Update(1.0f / 60);
    auto kids = em.GetBuffer<Child>(copy);
    auto linked = em.GetBuffer<LinkedEntityGroup>(copy);
    ASSERT_EQ(kids.Length(), 2);
    EXPECT_EQ(kids[0].Value, linked[1].Value);
    EXPECT_EQ(kids[1].Value, linked[2].Value);
    EXPECT_FALSE(em.HasComponent<Child>(root));  // templates are left alone
}

TEST_F(TransformWorld, ChildMovedToAnotherParentAmongManyLeavesOneBufferForTheOther) {
    Entity first = Make({0, 0, 0});
    Entity second = Make({100, 0, 0});
    std::vector<Entity> kids;
    for (int i = 0; i < 3000; ++i) kids.push_back(Make({1, 0, 0}, math::identity(), first));
    world.Update(1.0f / 60);
    ASSERT_EQ(em.GetBuffer<Child>(first).Length(), 3000);
    // One link changes in a frame where every other stays: it must still be seen.
    Entity moved = kids[2345];
    em.SetComponentData(moved, Parent{second});
    world.Update(1.0f / 60);
    auto left = em.GetBuffer<Child>(first);
    ASSERT_EQ(left.Length(), 2999);
    for (const Child& c : left) EXPECT_NE(c.Value, moved);
    auto now = em.GetBuffer<Child>(second);
    ASSERT_EQ(now.Length(), 1);
    EXPECT_EQ(now[0].Value, moved);
    ExpectNear(em.GetComponentData<LocalToWorld>(moved).Position(), {101, 0, 0});
}
