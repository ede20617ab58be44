/*
 * Checks the spatial snapshot, target choice and the system that refreshes the snapshot, mostly by
 * comparing a fast path with a plain one. The plain answer comes from a linear scan or a full
 * candidate list, the fast one from the grid, and the two must agree exactly. Hand-built snapshots
 * cover the queries and the targeting job, while the system tests step a battle world and read the
 * snapshot back as a singleton. Random cases use fixed seeds, so a reported round and query can be
 * run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/System/FindEnemyTargetJob.h"
#include "Combat/UnitComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "Spatial System/SpatialObjectComponent.h"
#include "Spatial System/SpatialSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A snapshot owning its arrays for the test's life.
struct Snapshot {
    // The arrays allocated in the constructor are handed to this record, and its Dispose() in the
    // destructor releases them, so the local handles need no release of their own.
    SpatialComponent spatial;
    explicit Snapshot(const std::vector<float3>& points, bool withGrid = true) {
        auto entities = SnapshotArray<Entity>::Allocate(int32_t(points.size()));
        auto positions = SnapshotArray<float3>::Allocate(int32_t(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            // Made-up entities whose Index is the array position plus one. Tests that read
            // components must overwrite them with real entities.
            entities[int32_t(i)] = Entity{int32_t(i) + 1, 1};
            positions[int32_t(i)] = points[i];
        }
        spatial = SpatialComponent(entities, positions);
        // The grid is built from positions alone, so entities can be swapped afterwards without
        // rebuilding it.
        if (withGrid) spatial.grid.Build(spatial.positions);
    }
    ~Snapshot() { spatial.Dispose(); }
};
}  // namespace

TEST(SpatialComponent, OverlapSphereIsInclusiveInSnapshotOrderAndSkipsNaN) {
    // The distances from the origin are 5 (a 3-4-5 triangle), 0, NaN, 5.001 and 1. Radius 5
    // therefore keeps the first, second and fifth entries, with Index 1, 2 and 5, in array order
    // and not sorted by distance.
    Snapshot s({{3, 0, 4}, {0, 0, 0}, {kNaN, 0, 0}, {0, 5.001f, 0}, {1, 0, 0}});
    EntityWithDistanceArray hits = s.spatial.OverlapSphere({0, 0, 0}, 5);
    ASSERT_EQ(hits.entities.size(), 3u);
    EXPECT_EQ(hits.entities[0].Index, 1);  // exactly at the radius
    EXPECT_EQ(hits.distances[0], 5);
    EXPECT_EQ(hits.entities[1].Index, 2);  // the centre itself
    EXPECT_EQ(hits.entities[2].Index, 5);
    hits.Dispose();
    EXPECT_TRUE(hits.entities.empty());
}

TEST(SpatialComponent, NearestFirstWithNaNPositionsFirst) {
    // Distances are 10, NaN, 2 and 5, so the expected order by Index is 2 (NaN), 3, 4, 1.
    Snapshot s({{10, 0, 0}, {kNaN, 0, 0}, {2, 0, 0}, {-5, 0, 0}});
    std::vector<Entity> order = s.spatial.GetEntitiesByNearing({0, 0, 0});
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].Index, 2);
    EXPECT_EQ(order[1].Index, 3);
    EXPECT_EQ(order[2].Index, 4);
    EXPECT_EQ(order[3].Index, 1);

    // Compare takes array positions, not entity Index values: position 2 lies 2 away and position
    // 0 lies 10 away, hence -1 for (2, 0). Placing NaN consistently on one side keeps the ordering
    // usable for a sort.
    SpatialComponent::DistanceComparer cmp{s.spatial.positions, {0, 0, 0}};
    EXPECT_EQ(cmp.Compare(2, 0), -1);
    EXPECT_EQ(cmp.Compare(0, 2), 1);
    EXPECT_EQ(cmp.Compare(1, 2), -1);  // NaN counts as nearer
    EXPECT_EQ(cmp.Compare(1, 1), 0);
}

// A default record has no arrays, so its queries must come back empty, and Dispose() must cope
// with being called on it, even twice.
TEST(SpatialComponent, DisposingTheInitialRecordFreesNothing) {
    SpatialComponent empty;
    EXPECT_TRUE(empty.OverlapSphere({0, 0, 0}, 100).entities.empty());
    EXPECT_TRUE(empty.GetEntitiesByNearing({0, 0, 0}).empty());
    empty.Dispose();
    empty.Dispose();
    EXPECT_FALSE(empty.entities.IsCreated());
}

// The grid must list exactly what the linear query lists, with the same distances.
TEST(SpatialComponent, GridQueriesMatchTheLinearQueryOnRandomWorlds) {
    std::mt19937 rng(7);
    for (int world = 0; world < 40; ++world) {
        std::uniform_real_distribution<float> coord(-200, 200);
        // Zero is a possible count, so the empty snapshot is covered too; the empty() checks below
        // guard the indexing for it.
        std::uniform_int_distribution<int> count(0, 400);
        std::vector<float3> points(size_t(count(rng)));
        // Heights stay within 10 of the ground, and in every third world z shrinks to within 2,
        // which makes the layout a thin strip.
        for (auto& p : points) p = {coord(rng), coord(rng) * 0.05f, coord(rng) * (world % 3 == 0 ? 0.01f : 1.0f)};
        // Query 0 uses points[0] as its centre, so in these worlds the NaN position is tried as a
        // centre as well as an entry.
        if (!points.empty() && world % 5 == 0) points[0].x = kNaN;
        if (points.size() > 3 && world % 4 == 0) points[3] = points[2];  // coincident entries
        Snapshot s(points);
        for (int q = 0; q < 50; ++q) {
            // The first ten queries are centred on an entry, which gives a distance of exactly 0;
            // the others fall anywhere in the area.
            float3 centre = q < 10 && !points.empty() ? points[size_t(q) % points.size()] : float3(coord(rng), 0, coord(rng));
            float radius = std::uniform_real_distribution<float>(0, 120)(rng);
            if (q == 11) radius = 0;
            EntityWithDistanceArray literal = s.spatial.OverlapSphere(centre, radius);
            std::set<std::pair<int32_t, float>> expected, got;
            // Index - 1 turns the made-up entity back into the array position that ForEachWithin
            // reports.
            for (size_t i = 0; i < literal.entities.size(); ++i)
                expected.insert({literal.entities[i].Index - 1, literal.distances[i]});
            // The insert fails if the grid reports an entry twice, which comparing the sets alone
            // would hide. Distances are part of the key, so both paths must compute the very same
            // float.
            s.spatial.ForEachWithin(centre, radius, [&](int32_t i, float d) { EXPECT_TRUE(got.insert({i, d}).second); });
            ASSERT_EQ(got, expected) << "world " << world << " query " << q;
        }
    }
}

// Target choice through the grid must equal the choice from the literal candidate list.
TEST(SpatialComponent, GridTargetChoiceMatchesTheCandidateListOnRandomWorlds) {
    eng::World world;
    auto& em = world.GetEntityManager();
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<Entity> entities;
        std::vector<float3> points;
        std::uniform_real_distribution<float> coord(-60, 60);
        int n = std::uniform_int_distribution<int>(1, 300)(rng);
        for (int i = 0; i < n; ++i) {
            // Entities end up with different sets of components: about two thirds are units, a
            // fifth are dead and one in twenty has no owner. Both ways of choosing have to treat a
            // missing component alike.
            Entity e = em.CreateEntity<OwnerComponent>();
            em.SetComponentData(e, OwnerComponent{CountryOwner(1 + int(rng() % 3))});
            if (rng() % 3) em.AddComponentData(e, UnitComponent{UnitType(1 + int(rng() % 3)), 0});
            if (rng() % 5 == 0) em.AddComponent<DeadTag>(e);
            if (rng() % 20 == 0) em.RemoveComponent<OwnerComponent>(e);
            entities.push_back(e);
            // Integer grid points give many equal distances, to exercise the tie-break.
            points.push_back(round % 2 ? float3(std::round(coord(rng)), 0, std::round(coord(rng)))
                                       : float3(coord(rng), 0, coord(rng)));
        }
        Snapshot s(points);
        // Puts the real entities in place of the made-up ones, so that the job's component lookups
        // find their data.
        for (int i = 0; i < n; ++i) s.spatial.entities[i] = entities[size_t(i)];

        FindEnemyTargetJob job{s.spatial, eng::ComponentLookup<eng::LocalToWorld>(em), eng::ComponentLookup<DeadTag>(em),
                               eng::ComponentLookup<OwnerComponent>(em), eng::ComponentLookup<UnitComponent>(em)};
        // The same job with each entry's facts looked up once beforehand, as the combat system runs it.
        std::vector<FindEnemyTargetJob::EntryFacts> facts;
        // The facts belong to this snapshot and the components as they are now, so they are
        // gathered after the entities are swapped in and again in each round.
        FindEnemyTargetJob::Describe(s.spatial, em, facts);
        FindEnemyTargetJob described = job;
        // A raw pointer into the vector: facts must outlive the job copy and must not be resized
        // while the copy is in use.
        described.facts = facts.data();
        for (int q = 0; q < 60; ++q) {
            WeaponComponent weapon;
            weapon.attackDistance = std::uniform_real_distribution<float>(1, 50)(rng);
            // The units above have types 1 to 3, so a priority of 0 matches none of them and
            // covers the case without a preferred target present.
            weapon.prioritizedEnemyType = UnitType(rng() % 4);
            OwnerComponent owner{CountryOwner(1 + int(rng() % 3))};
            // Odd queries stand exactly on an entry, so a candidate at distance 0 is covered.
            float3 at = q % 2 ? points[size_t(q) % points.size()] : float3(coord(rng), 0, coord(rng));
            EntityWithDistanceArray candidates = s.spatial.OverlapSphere(at, weapon.attackDistance);
            // The reference answer, chosen from the full list of entries in range. Both grid
            // variants must return this same entity, including when several candidates are equally
            // far away.
            const Entity literal = job.ChooseFrom(candidates, owner, weapon);
            ASSERT_EQ(job.ChooseNearby(at, owner, weapon), literal) << "round " << round << " query " << q;
            ASSERT_EQ(described.ChooseNearby(at, owner, weapon), literal) << "round " << round << " query " << q;
        }
        // The world is shared by the rounds, so each one clears its own entities before the next
        // begins.
        for (Entity e : entities) em.DestroyEntity(e);
    }
}

// A blocked weapon's choice through the grid, lines tested nearest first, must equal the choice
// from the literal list with every line tested, among bodies, wrecks and ownerless obstacles.
TEST(SpatialComponent, GridClearTargetChoiceMatchesTheCandidateListOnRandomWorlds) {
    eng::World world;
    auto& em = world.GetEntityManager();
    std::mt19937 rng(23);
    for (int round = 0; round < 12; ++round) {
        std::vector<Entity> entities;
        std::vector<float3> points;
        std::uniform_real_distribution<float> coord(-40, 40);
        // New in each round, so bodies of destroyed entities do not block lines in the next one.
        eng::PhysicsWorld physics;
        const eng::PhysicsCollider box = eng::PhysicsCollider::Single(eng::ColliderShape::Box({0, 1, 0}, {1.2f, 1, 2}));
        int n = std::uniform_int_distribution<int>(1, 160)(rng);
        for (int i = 0; i < n; ++i) {
            // Odd rounds round the coordinates to whole numbers, which produces many equal
            // distances and some shared positions.
            float3 at = round % 2 ? float3(std::round(coord(rng)), 0, std::round(coord(rng))) : float3(coord(rng), 0, coord(rng));
            Entity e = em.CreateEntity<eng::LocalToWorld, OwnerComponent>();
            // Written by hand because this bare world runs no systems that would derive it from a
            // transform.
            em.SetComponentData(e, eng::LocalToWorld{eng::LocalTransform::FromPosition(at).ToMatrix()});
            em.SetComponentData(e, OwnerComponent{CountryOwner(1 + int(rng() % 3))});
            if (rng() % 3) em.AddComponentData(e, UnitComponent{UnitType(1 + int(rng() % 3)), 0});
            if (rng() % 5 == 0) em.AddComponent<DeadTag>(e);
            if (rng() % 20 == 0) em.RemoveComponent<OwnerComponent>(e);
            // Some stand in the way with a body: living ones of either side, and wrecks.
            if (rng() % 3 == 0)
                physics.AddBody(e, eng::LocalTransform::FromPositionRotation(at, eng::math::eulerDegrees({0, float(rng() % 360), 0})).ToMatrix(), box);
            entities.push_back(e);
            points.push_back(at);
        }
        for (int i = 0; i < 10; ++i)  // ownerless obstacles
            physics.AddBody(Entity::Null(), eng::LocalTransform::FromPosition({coord(rng), 0, coord(rng)}).ToMatrix(), box);
        // Comes after the last AddBody, so the line tests below see the bodies of units, wrecks
        // and obstacles together.
        physics.Build();
        Snapshot s(points);
        for (int i = 0; i < n; ++i) s.spatial.entities[i] = entities[size_t(i)];

        FindEnemyTargetJob job{s.spatial,
                               eng::ComponentLookup<eng::LocalToWorld>(em),
                               eng::ComponentLookup<DeadTag>(em),
                               eng::ComponentLookup<OwnerComponent>(em),
                               eng::ComponentLookup<UnitComponent>(em),
                               &physics};
        std::vector<FindEnemyTargetJob::EntryFacts> facts;
        FindEnemyTargetJob::Describe(s.spatial, em, facts);
        FindEnemyTargetJob described = job;
        described.facts = facts.data();
        for (int q = 0; q < 60; ++q) {
            WeaponComponent weapon;
            weapon.attackDistance = std::uniform_real_distribution<float>(1, 50)(rng);
            weapon.prioritizedEnemyType = UnitType(rng() % 4);
            weapon.spawnShellOffset = {0.6f, 1.4f};
            OwnerComponent owner{CountryOwner(1 + int(rng() % 3))};
            float3 at = float3(coord(rng), 0, coord(rng));
            // The shooter is just a matrix with a random heading and is not itself an entry, so
            // nothing in the snapshot stands for it.
            eng::LocalToWorld shooter{
                eng::LocalTransform::FromPositionRotation(at, eng::math::eulerDegrees({0, float(rng() % 360), 0})).ToMatrix()};
            EntityWithDistanceArray candidates = s.spatial.OverlapSphere(at, weapon.attackDistance);
            // The reference answer starts from the full candidate list, while the grid variants
            // get only the shooter's matrix and must find the candidates themselves. All three
            // share the same physics world, so a difference points to the search and not to the
            // obstacles.
            const Entity literal = job.ChooseClearFrom(candidates, shooter, owner, weapon);
            ASSERT_EQ(job.ChooseClearNearby(shooter, owner, weapon), literal) << "round " << round << " query " << q;
            ASSERT_EQ(described.ChooseClearNearby(shooter, owner, weapon), literal) << "round " << round << " query " << q;
        }
        for (Entity e : entities) em.DestroyEntity(e);
    }
}

TEST(SpatialSystem, SnapshotListsTaggedEntitiesAsOfItsLastUpdate) {
    BattleTestWorld w;
    auto& em = w.em;
    Entity a = em.CreateEntity<eng::LocalTransform, SpatialObjectComponent>();
    em.SetComponentData(a, eng::LocalTransform::FromPosition({1, 2, 3}));
    // Has a transform but no SpatialObjectComponent, so the length of 1 below shows that the tag
    // decides what is listed.
    Entity untagged = em.CreateEntity<eng::LocalTransform>();
    (void)untagged;
    w.Step();
    auto spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
    ASSERT_TRUE(spatialQuery.HasSingleton());
    SpatialComponent snap = spatialQuery.GetSingleton<SpatialComponent>();
    ASSERT_EQ(snap.entities.Length(), 1);
    EXPECT_EQ(snap.entities[0], a);
    EXPECT_EQ(snap.positions[0], float3(1, 2, 3));

    // Tagged after the update, or while the battle is not played: missing until the next update.
    Entity b = em.CreateEntity<eng::LocalTransform, SpatialObjectComponent>();
    // The singleton is fetched again for each check, because an earlier copy would not show
    // whether the system had replaced the record.
    EXPECT_EQ(spatialQuery.GetSingleton<SpatialComponent>().entities.Length(), 1);
    w.SetPlaying(false);
    // A step with playing off leaves the snapshot alone, so b is still missing even though a frame
    // has passed.
    w.Step();
    EXPECT_EQ(spatialQuery.GetSingleton<SpatialComponent>().entities.Length(), 1);
    w.SetPlaying(true);
    w.Step();
    snap = spatialQuery.GetSingleton<SpatialComponent>();
    ASSERT_EQ(snap.entities.Length(), 2);
    EXPECT_EQ(snap.entities[1], b);
}

// The grid the system builds lists the living only, shaped by the update before: units that
// walk off that shape, die or spawn between updates must be found exactly as the linear scan
// over the living finds them.
TEST(SpatialSystem, GridListsTheLivingAsTheyStandAtEachUpdate) {
    BattleTestWorld w;
    auto& em = w.em;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-80, 80);
    std::vector<Entity> units;
    // Adds units within 80 of the origin on both axes. Those added later start there too, while
    // the older ones have already walked away.
    auto spawn = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Entity e = em.CreateEntity<eng::LocalTransform, SpatialObjectComponent>();
            em.SetComponentData(e, eng::LocalTransform::FromPosition({coord(rng), 0, coord(rng)}));
            units.push_back(e);
        }
    };
    spawn(300);
    auto spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
    for (int update = 0; update < 4; ++update) {
        SCOPED_TRACE(update);
        w.Step();
        const SpatialComponent snap = spatialQuery.GetSingleton<SpatialComponent>();
        // The dead stay in the snapshot's arrays, and units is never trimmed, so the two lengths
        // match; only the grid leaves the dead out.
        ASSERT_EQ(snap.entities.Length(), int32_t(units.size()));
        int32_t living = 0;
        for (int32_t i = 0; i < snap.entities.Length(); ++i) living += !em.HasComponent<DeadTag>(snap.entities[i]);
        // Living entries are either sorted into cells or kept in the outside list, so the two
        // lengths together must equal the living count.
        EXPECT_EQ(snap.grid.cellEntries.Length() + snap.grid.outside.Length(), living);
        for (int q = 0; q < 40; ++q) {
            // The largest index is 9 * 7 = 63, well within the 300 units spawned at first. Random
            // centres reach out to 240, since the units drift far beyond the area they spawned in.
            const float3 centre = q < 10 ? snap.positions[q * 7] : float3(coord(rng) * 3, 0, coord(rng) * 3);
            const float radius = std::uniform_real_distribution<float>(0, 60)(rng);
            std::set<int32_t> expected, got;
            for (int32_t i = 0; i < snap.positions.Length(); ++i)
                if (!em.HasComponent<DeadTag>(snap.entities[i]) && SpatialComponent::Distance(snap.positions[i], centre) <= radius)
                    expected.insert(i);
            // The largest possible limit keeps the grid from declining the query, and the returned
            // true confirms that it answered. Candidates may lie beyond the radius, so the
            // callback measures them, but a dead one must not appear at all.
            ASSERT_TRUE(snap.grid.ForEachCandidate(centre, radius, std::numeric_limits<int32_t>::max(), [&](int32_t i) {
                // Inside a lambda ASSERT leaves only the callback, so the test goes on with the
                // next candidate.
                ASSERT_FALSE(em.HasComponent<DeadTag>(snap.entities[i])) << i;
                if (SpatialComponent::Distance(snap.positions[i], centre) <= radius) {
                    EXPECT_TRUE(got.insert(i).second);
                }
            }));
            ASSERT_EQ(got, expected) << "query " << q;
            // The snapshot's own query, also where the grid cannot narrow it and it scans everything.
            for (float reach : {radius, std::numeric_limits<float>::infinity()}) {
                // With an infinite reach the wanted set is simply every living entry, so a scan
                // that forgot to skip the dead would show up here.
                std::set<int32_t> within, wanted;
                for (int32_t i = 0; i < snap.positions.Length(); ++i)
                    if (!em.HasComponent<DeadTag>(snap.entities[i]) && SpatialComponent::Distance(snap.positions[i], centre) <= reach)
                        wanted.insert(i);
                snap.ForEachWithin(centre, reach, [&](int32_t i, float) { EXPECT_TRUE(within.insert(i).second); });
                ASSERT_EQ(within, wanted) << "query " << q << " reach " << reach;
            }
        }
        // Between updates: everyone walks far off the last bounds, some die, a few spawn.
        const float3 walk = update % 2 ? float3(150, 0, -40) : float3(-30, 0, 200);
        for (Entity e : units) {
            eng::LocalTransform t = em.GetComponentData<eng::LocalTransform>(e);
            // A separate factor from 0.5 to 1.5 for each unit spreads the crowd as it moves: the
            // first walk shifts z by 100 to 300 and x by -15 to -45.
            t.Position += walk * std::uniform_real_distribution<float>(0.5f, 1.5f)(rng);
            em.SetComponentData(e, t);
            // The tag is added without a step, so the grid learns of these deaths only at the next
            // update, which is when the loop checks it.
            if (rng() % 6 == 0 && !em.HasComponent<DeadTag>(e)) em.AddComponent<DeadTag>(e);
        }
        spawn(40);
    }
}
