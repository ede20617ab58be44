#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// In one frame, across many parents: children destroyed, moved to another parent, unlinked and
// newly linked. Every buffer keeps its remaining children in order, the new ones last.
TEST_F(TransformWorld, DestroyedMovedAndNewChildrenInOneFrameKeepTheRestInOrder) {
    constexpr int Parents = 300, Kids = 4;
    std::vector<Entity> parents;
    std::vector<std::vector<Entity>> expected(Parents);
    for (int p = 0; p < Parents; ++p) {
        parents.push_back(Make({float(p), 0, 0}));
        for (int k = 0; k < Kids; ++k) expected[size_t(p)].push_back(Make({0, 1, 0}, math::identity(), parents.back()));
    }
    world.Update(1.0f / 60);
    std::vector<Entity> newcomers(Parents);
    for (int p = 0; p < Parents; ++p) {
        std::vector<Entity>& kids = expected[size_t(p)];
        switch (p % 4) {
        case 0: em.DestroyEntity(kids[1]); kids.erase(kids.begin() + 1); break;
        case 1:  // to the previous parent, whose new children go last
            em.SetComponentData(kids[2], Parent{parents[size_t(p - 1)]});
            newcomers[size_t(p - 1)] = kids[2];
            kids.erase(kids.begin() + 2);
            break;
        case 2:
            em.RemoveComponent<Parent>(kids[0]);
            em.DestroyEntity(kids[3]);
            kids.erase(kids.begin() + 3);
            kids.erase(kids.begin());
            break;
        default: em.DestroyEntity(kids[0]); kids.erase(kids.begin()); break;
        }
    }
    for (int p = 0; p < Parents; ++p) {
        if (p % 4 == 3) newcomers[size_t(p)] = Make({0, 2, 0}, math::identity(), parents[size_t(p)]);
        if (!newcomers[size_t(p)].IsNull()) expected[size_t(p)].push_back(newcomers[size_t(p)]);
    }
    world.Update(1.0f / 60);
    for (int p = 0; p < Parents; ++p) {
        auto buffer = em.GetBuffer<Child>(parents[size_t(p)]);
        std::vector<Entity> kids;
        for (const Child& c : buffer) kids.push_back(c.Value);
        ASSERT_EQ(kids, expected[size_t(p)]) << "parent " << p;
    }
}

namespace {
struct Marked {};
}  // namespace

// The sweep of dead children is skipped while no linked child has died; each way a listed child
// can die must still take it out of its parent's buffer, after frames in which nothing died.
TEST_F(TransformWorld, AChildDyingAnyWayLeavesItsParentsBuffer) {
    struct Case {
        const char* name;
        void (*kill)(EntityManager&, Entity);
    };
    const Case cases[] = {
        {"destroyed while linked", [](EntityManager& m, Entity e) { m.DestroyEntity(e); }},
        {"unlinked, then destroyed",
         [](EntityManager& m, Entity e) {
             m.RemoveComponent<Parent>(e);
             m.DestroyEntity(e);
         }},
        {"moved to a kind first made now, then destroyed",
         [](EntityManager& m, Entity e) {
             m.AddComponent<Marked>(e);
             m.DestroyEntity(e);
         }},
        {"made a template, then destroyed",
         [](EntityManager& m, Entity e) {
             m.AddComponent<Prefab>(e);
             m.DestroyEntity(e);
         }},
    };
    for (const Case& c : cases) {
        World w;
        AddTransformSystems(w);
        EntityManager& m = w.GetEntityManager();
        const Entity parent = m.CreateEntity<LocalTransform, LocalToWorld>();
        std::vector<Entity> kids;
        for (int k = 0; k < 3; ++k) {
            kids.push_back(m.CreateEntity<LocalTransform, LocalToWorld>());
            m.AddComponentData(kids.back(), Parent{parent});
        }
        for (int frame = 0; frame < 3; ++frame) w.Update(1.0f / 60);
        m.DestroyEntity(m.CreateEntity<LocalTransform, LocalToWorld>());  // a death of no child
        w.Update(1.0f / 60);
        c.kill(m, kids[1]);
        w.Update(1.0f / 60);
        std::vector<Entity> listed;
        for (const Child& child : m.GetBuffer<Child>(parent)) listed.push_back(child.Value);
        EXPECT_EQ(listed, (std::vector<Entity>{kids[0], kids[2]})) << c.name;
    }
}

namespace {
struct Tread {};
struct Crew {};

// A battle-like tree of every shape the walk from the roots meets: roots with and without a
// local transform, children of several archetypes, up to three levels, branches without a world
// matrix, children of destroyed parents, children of a template, and links changed between frames.
struct MixedTree {
    EntityManager& em;
    uint32_t seed = 12345;
    std::vector<Entity> all;

    float Next() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }
    LocalTransform RandomLocal() {
        const quaternion q = math::normalize(quaternion(Next() - 0.5f, Next() - 0.5f, Next() - 0.5f, Next() - 0.5f));
        return LocalTransform::FromPositionRotationScale({Next() * 50, Next(), Next() * 50}, q, 0.5f + Next());
    }
    Entity Node(Entity parent, int kind) {
        Entity e;
        switch (kind % 4) {
        case 0: e = em.CreateEntity<LocalTransform, LocalToWorld>(); break;
        case 1: e = em.CreateEntity<LocalTransform, LocalToWorld, Tread>(); break;
        case 2: e = em.CreateEntity<LocalTransform, LocalToWorld, Crew>(); break;
        default: e = em.CreateEntity<LocalToWorld>(); break;  // a matrix set by hand
        }
        if (em.HasComponent<LocalTransform>(e)) em.SetComponentData(e, RandomLocal());
        if (!parent.IsNull()) em.AddComponentData(e, Parent{parent});
        all.push_back(e);
        return e;
    }
    void Build() {
        for (int r = 0; r < 120; ++r) {
            Entity root = Node({}, r % 7 == 0 ? 3 : r);
            for (int c = 0; c < 1 + r % 4; ++c) {
                Entity child = Node(root, r + c);
                for (int g = 0; g < (r + c) % 3; ++g) {
                    Entity grandchild = Node(child, r * c + g);
                    if ((r + g) % 5 == 0) Node(grandchild, r + g);
                }
            }
        }
        // Links into places the walk from the roots never reaches.
        Entity bare = em.CreateEntity<LocalTransform>();  // a parent with no world matrix
        Node(Node(bare, 0), 1);
        Entity templ = em.CreateEntity<Prefab, LocalTransform, LocalToWorld>();
        Node(templ, 2);
    }
    void Change() {
        // Destroy a few parents (their children keep a link to nothing), move some, relink one.
        for (size_t i = 5; i < all.size(); i += 37)
            if (em.Exists(all[i]) && em.HasComponent<Child>(all[i])) em.DestroyEntity(all[i]);
        for (size_t i = 0; i < all.size(); i += 3)
            if (em.Exists(all[i]) && em.HasComponent<LocalTransform>(all[i])) em.SetComponentData(all[i], RandomLocal());
        for (size_t i = 11; i < all.size(); i += 53)
            if (em.Exists(all[i]) && em.HasComponent<Parent>(all[i])) em.SetComponentData(all[i], Parent{all[i / 2]});
    }
    // Every world matrix set to a mark of its own, so one left alone shows.
    void Mark() {
        for (size_t i = 0; i < all.size(); ++i)
            if (em.Exists(all[i])) em.SetComponentData(all[i], LocalToWorld{math::trs(float3(float(i), -1, 0), math::identity())});
    }
    std::vector<float4x4> Worlds() const {
        std::vector<float4x4> out;
        for (Entity e : all) out.push_back(em.Exists(e) ? em.GetComponentData<LocalToWorld>(e).Value : float4x4(0.0f));
        return out;
    }
};
}  // namespace

// The update reads the roots' children in chunk order; it must give, to the bit, what the walk
// from every root's Child buffer gives, on one worker or several.
TEST_F(TransformWorld, UpdateMatchesTheWalkFromTheRootsToTheBit) {
    MixedTree tree{em};
    tree.Build();
    for (int workers : {1, 4}) {
        JobSystem::SetWorkerCount(workers);
        for (int frame = 0; frame < 3; ++frame) {
            if (frame > 0) tree.Change();
            tree.Mark();
            const std::vector<float4x4> marked = tree.Worlds();
            world.Update(1.0f / 60);
            const std::vector<float4x4> updated = tree.Worlds();
            for (size_t i = 0; i < tree.all.size(); ++i)
                if (em.Exists(tree.all[i])) em.SetComponentData(tree.all[i], LocalToWorld{marked[i]});
            LocalToWorldSystem::UpdateFromRoots(em);
            const std::vector<float4x4> literal = tree.Worlds();
            int moved = 0;
            for (size_t i = 0; i < literal.size(); ++i) {
                EXPECT_EQ(std::memcmp(&updated[i], &literal[i], sizeof(float4x4)), 0)
                    << "entity " << i << ", frame " << frame << ", " << workers << " workers";
                moved += std::memcmp(&marked[i], &literal[i], sizeof(float4x4)) != 0;
            }
            EXPECT_GT(moved, 300);  // the walk did reach most of the tree
        }
    }
    JobSystem::SetWorkerCount(0);
}
