// The grid search for a moving unit's destination against one pass over every candidate (which
// breaks ties the same way) and against walking the whole snapshot nearest first (up to ties),
// on layouts where a grid can go wrong: long thin fronts, tight clusters, exact duplicates,
// units far outside everyone's area, infinite and NaN coordinates.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Movement/MovementTargetCandidates.h"
#include "Movement/SetMovementTargetJob.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/JobSystem.h"
#include "engine/transforms/TransformComponents.h"

using eng::Entity;
using eng::float3;

namespace {

struct Layout {
    const char* name;
    float3 (*place)(std::mt19937&, int i, int n);
};

float Uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

const Layout layouts[] = {
    {"scattered", [](std::mt19937& r, int, int) { return float3(Uniform(r, -300, 300), Uniform(r, -2, 2), Uniform(r, -300, 300)); }},
    {"long front", [](std::mt19937& r, int i, int n) {
         return float3(float(i) * 5.0f - float(n) * 2.5f, 0, Uniform(r, -20, 20));
     }},
    {"clusters", [](std::mt19937& r, int i, int) {
         float cx = float(i % 3) * 400.0f, cz = float(i % 5) * -250.0f;
         return float3(cx + Uniform(r, -1, 1), Uniform(r, 0, 3), cz + Uniform(r, -1, 1));
     }},
    {"one spot", [](std::mt19937& r, int i, int) { return float3(7, float(i % 2), -3); }},
    {"one column", [](std::mt19937& r, int, int) { return float3(12, 0, Uniform(r, -1000, 1000)); }},
    {"far apart", [](std::mt19937& r, int i, int) {
         return float3(Uniform(r, -1, 1) * 1e6f, 0, i % 2 ? 1e5f : -1e5f);
     }},
};

class MovementTargetSearch : public ::testing::TestWithParam<Layout> {
protected:
    eng::World world;
    eng::EntityManager& em = world.GetEntityManager();
};

TEST_P(MovementTargetSearch, FindsWhatTheScanAndTheNearestFirstWalkFind) {
    const Layout& layout = GetParam();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 999);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int round = 0; round < 12; ++round) {
        const int n = round < 4 ? 1 + pick(rng) % 8 : 200 + pick(rng) * 2;
        SpatialComponent snapshot;
        snapshot.entities = SnapshotArray<Entity>::Allocate(n);
        snapshot.positions = SnapshotArray<float3>::Allocate(n);
        // Odd rounds have a few entries with infinite or NaN coordinates.
        const bool odd = round % 2 == 1;
        for (int i = 0; i < n; ++i) {
            Entity e = em.CreateEntity<eng::LocalToWorld>();
            em.AddComponentData(e, OwnerComponent{CountryOwner(3 + pick(rng) % 3)});
            if (pick(rng) < 100) em.AddComponent<DeadTag>(e);
            float3 p = layout.place(rng, i, n);
            if (odd && pick(rng) < 5) p.x = pick(rng) % 2 ? inf : -inf;
            if (odd && pick(rng) < 5) p.y = inf;
            if (odd && round == 11 && i == n / 2) p.y = nan;
            if (i > 0 && pick(rng) < 50) p = snapshot.positions[i - 1];  // exact ties
            snapshot.entities[i] = e;
            snapshot.positions[i] = p;
        }
        SetMovementTargetJob walk{snapshot, eng::ComponentLookup<eng::LocalToWorld>(em), eng::ComponentLookup<DeadTag>(em),
                                  eng::ComponentLookup<OwnerComponent>(em), nullptr};
        MovementTargetCandidates candidates;
        candidates.Build(snapshot, em);
        auto distanceOf = [&](Entity e, float3 from) {
            for (int i = 0; i < n; ++i)
                if (snapshot.entities[i] == e) return SpatialComponent::Distance(from, snapshot.positions[i]);
            return -1.0f;
        };
        for (int query = 0; query < 60; ++query) {
            // From among the units, beside them, and far outside everyone's area.
            float3 from = query % 3 == 0   ? snapshot.positions[pick(rng) % n]
                          : query % 3 == 1 ? layout.place(rng, pick(rng) % n, n) + float3(Uniform(rng, -3, 3), 0, 0)
                                           : float3(Uniform(rng, -1, 1) * 1e7f, 0, Uniform(rng, -1, 1) * 1e7f);
            if (!std::isfinite(from.x)) from.x = 0;
            const auto owner = CountryOwner(3 + pick(rng) % 3);
            SCOPED_TRACE(std::string(layout.name) + " round " + std::to_string(round) + " query " + std::to_string(query));
            const Entity searched = candidates.FindNearest(from, owner);
            EXPECT_EQ(searched, candidates.FindNearestByScan(from, owner));
            const Entity walked = walk.FindByNearing(from, owner);
            ASSERT_EQ(walked.IsNull(), searched.IsNull());
            if (walked == searched || walked.IsNull()) continue;
            float a = distanceOf(walked, from), b = distanceOf(searched, from);
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << a << " vs " << b;
        }
        snapshot.Dispose();
    }
}

// Built in blocks on several workers, alone or sharing a loop, the candidates must answer as when
// built on one: the same nearest entry, ties to the earliest, across many blocks, many owners and
// entries off the ground.
TEST(MovementTargetCandidates, BuiltOnManyWorkersAnswersAsBuiltOnOne) {
    eng::World world;
    eng::EntityManager& em = world.GetEntityManager();
    std::mt19937 rng(3);
    const int n = 7000;
    SpatialComponent snapshot;
    snapshot.entities = SnapshotArray<Entity>::Allocate(n);
    snapshot.positions = SnapshotArray<float3>::Allocate(n);
    for (int i = 0; i < n; ++i) {
        Entity e = em.CreateEntity<eng::LocalToWorld>();
        // Owners in long runs and mixed, so blocks hold one owner or several, and a stretch of a
        // dozen owners, more than a block keeps tallies for.
        const int owner = i < 3000 ? 3 : i >= 5000 && i < 5600 ? int(rng() % 12) : 3 + int(rng() % 3);
        em.AddComponentData(e, OwnerComponent{CountryOwner(owner)});
        if (rng() % 10 == 0) em.AddComponent<DeadTag>(e);
        float3 p(std::round(Uniform(rng, -200, 200)), 0, std::round(Uniform(rng, -200, 200)));
        if (i % 997 == 5) p.x = std::numeric_limits<float>::infinity();
        snapshot.entities[i] = e;
        snapshot.positions[i] = p;
    }
    const eng::ComponentLookup<eng::LocalToWorld> positions(em);
    const eng::ComponentLookup<DeadTag> dead(em);
    const eng::ComponentLookup<OwnerComponent> owners(em);
    MovementTargetCandidates one, many, shared;
    eng::JobSystem::SetWorkerCount(1);
    one.Build(snapshot, em);
    eng::JobSystem::SetWorkerCount(4);
    many.Build(snapshot, em);
    many.Build(snapshot, em);  // a rebuild into the kept lists answers the same
    // In steps, inside a loop whose other work takes pieces of the build as they come ready.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        const int blocks = shared.BeginBuild(snapshot, em);
        MovementTargetCandidates* s = &shared;
        eng::JobSystem::ParallelFor(2 * blocks + 64, [s, blocks](int k) {
            if (k % 2 == 0 && k / 2 < blocks)
                s->GatherBlock(k / 2);
            else
                s->Help();
        });
    }
    eng::JobSystem::SetWorkerCount(0);
    ASSERT_EQ(one.Count(), many.Count());
    ASSERT_EQ(one.Count(), shared.Count());
    for (int q = 0; q < 200; ++q) {
        const float3 from(std::round(Uniform(rng, -250, 250)), 0, std::round(Uniform(rng, -250, 250)));
        const auto owner = CountryOwner(q % 2 ? 3 + int(rng() % 4) : int(rng() % 12));
        ASSERT_EQ(one.FindNearest(from, owner), many.FindNearest(from, owner)) << "query " << q;
        ASSERT_EQ(one.FindNearest(from, owner), shared.FindNearest(from, owner)) << "query " << q;
        ASSERT_EQ(many.FindNearest(from, owner), many.FindNearestByScan(from, owner)) << "query " << q;
    }
    snapshot.Dispose();
}

INSTANTIATE_TEST_SUITE_P(Layouts, MovementTargetSearch, ::testing::ValuesIn(layouts),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
