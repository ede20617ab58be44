#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "NavigationTestWorld.h"

using namespace eng;
using namespace navtest;

namespace {

using Body = AgentNeighbourSnapshot::Body;

bool Same(const Body& a, const Body& b) {
    return a.entity == b.entity && a.type == b.type && a.stopped == b.stopped &&
           std::memcmp(&a.footprint, &b.footprint, sizeof(AgentFootprint)) == 0;
}

// Every body as the searches see it: all of them in order, and those near a few spots.
std::vector<Body> Seen(const AgentNeighbourSnapshot& s) {
    std::vector<Body> seen;
    s.ForEachBodyInBox(float2(-1e6f), float2(1e6f), [&](const Body& b) { seen.push_back(b); });
    for (float x = -60.0f; x <= 60.0f; x += 7.0f)
        s.ForEachBodyNear(float2(x, 0.5f * x), [&](const Body& b) { seen.push_back(b); });
    return seen;
}

// Each entity's body as the two snapshots find it: in both and the same, or in neither.
void ExpectSameBodies(const AgentNeighbourSnapshot& a, const AgentNeighbourSnapshot& b,
                      const std::vector<Entity>& entities) {
    for (Entity e : entities) {
        const Body* x = a.FindBody(e);
        const Body* y = b.FindBody(e);
        ASSERT_EQ(x != nullptr, y != nullptr);
        if (x) {
            EXPECT_TRUE(Same(*x, *y));
        }
    }
}

}  // namespace

// After bodies part, the overlap takes again only the ones that moved. The snapshot must come out
// as a full capture of the same moment would: same bodies, same order, same footprints, same grid.
TEST(AgentNeighbourSnapshot, RefreshingTheMovedBodiesGivesAFullCapture) {
    // Nudges of up to half a metre cross cells; a thousandth of that mostly keeps every body in
    // its cell, where the grid is kept, unless a moved body also grows.
    struct Case {
        const char* name;
        float nudge;
        bool oneLeaves;
        bool oneGrows;
    };
    for (const Case& c : {Case{"every moved body stays", 1.0f, false, false}, Case{"a moved body leaves the snapshot", 1.0f, true, false},
                          Case{"small nudges", 1e-3f, false, false}, Case{"small nudges, a moved body leaves", 1e-3f, true, false},
                          Case{"small nudges, a moved body grows", 1e-3f, false, true}}) {
        SCOPED_TRACE(c.name);
        const bool oneLeaves = c.oneLeaves;
        NavigationTestWorld w;
        std::mt19937 random(9);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Entity> bodies;
        for (int i = 0; i < 300; ++i) {
            const float3 at(unit(random) * 120.0f - 60.0f, 0.0f, unit(random) * 120.0f - 60.0f);
            Entity e = w.AddAgent(at, {}, {0.5f + unit(random) * 3.0f, 2, AgentShapeType::Cylinder});
            w.em.AddComponent<AgentCustomLocomotionTag>(e);
            auto t = w.Transform(e);
            t.Rotation = math::eulerDegrees({0, unit(random) * 360.0f, 0});
            w.em.SetComponentData(e, t);
            if (i % 3 != 0)
                w.em.AddComponentData(e, PhysicsCollider::Single(ColliderShape::Box({0, 1, 0}, {1.6f, 1, 3})));
            bodies.push_back(e);
        }
        for (int i = 0; i < 50; ++i) w.AddAgent({unit(random) * 100.0f - 50.0f, 0, unit(random) * 100.0f - 50.0f});

        AgentNeighbourSnapshot refreshed;
        refreshed.Create(w.em);
        refreshed.Capture();
        // Some bodies move, by the place in the query the overlap would give them.
        std::vector<uint8_t> moved(bodies.size(), 0);
        std::vector<Body> now(bodies.size());
        for (size_t i = 0; i < bodies.size(); i += 7) {
            auto t = w.Transform(bodies[i]);
            t.Position += float3(unit(random) - 0.5f, 0.0f, unit(random) - 0.5f) * c.nudge;
            if (oneLeaves && i == 14) t.Position.x = NAN;
            if (c.oneGrows && i == 7) t.Scale = 3.0f;
            w.em.SetComponentData(bodies[i], t);
            const AgentShape shape = w.em.GetComponentData<AgentShape>(bodies[i]);
            moved[i] = 1;
            now[i] = {bodies[i], AgentNeighbourSnapshot::FootprintOf(w.em, bodies[i], shape, t), shape.Type, true};
        }
        refreshed.RefreshBodies(moved, now);

        AgentNeighbourSnapshot taken;
        taken.Create(w.em);
        taken.Capture();
        const std::vector<Body> a = Seen(refreshed), b = Seen(taken);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i])) << i;
        ASSERT_NO_FATAL_FAILURE(ExpectSameBodies(refreshed, taken, bodies));
        EXPECT_EQ(refreshed.FindBody(bodies[14]) == nullptr, oneLeaves);
    }
}

namespace {
// Counts the runs each entity gets.
struct CountRunsJob {
    std::vector<int>* runs;
    void Execute(Entity, SortKey at, const AgentShape&) const { ++(*runs)[size_t(at.Value)]; }
};
}  // namespace

// A capture that runs a job while the walkers' grid is built, or with each kind finished as it is
// read, gives the snapshot a plain capture gives, with the job run once for every entity, on one
// worker or many, and with either kind's grid small enough to be built on one thread or too
// large (the plain capture builds a large one on all workers).
TEST(AgentNeighbourSnapshot, CapturingBesideAJobGivesThePlainCapture) {
    struct Case {
        int walkers, bodies;
    };
    for (const Case c : {Case{900, 120}, Case{4500, 120}, Case{900, 4500}}) {
        const int walkerCount = c.walkers;
        SCOPED_TRACE(testing::Message() << walkerCount << " walkers, " << c.bodies << " bodies");
        NavigationTestWorld w;
        std::mt19937 random(4);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // A few of each kind the capture leaves out: bodies off the map, walkers of no size. One
        // walker is wider than any body, so the walkers' reach sizes the bodies' grid.
        std::vector<Entity> bodies;
        for (int i = 0; i < c.bodies; ++i) {
            Entity e = w.AddAgent({i % 17 == 5 ? NAN : unit(random) * 80.0f - 40.0f, 0.0f, unit(random) * 80.0f - 40.0f}, {},
                                  {0.5f + unit(random) * 3.0f, 2, AgentShapeType::Cylinder});
            w.em.AddComponent<AgentCustomLocomotionTag>(e);
            bodies.push_back(e);
        }
        std::vector<Entity> walkers;
        for (int i = 0; i < walkerCount; ++i)
            walkers.push_back(w.AddAgent({unit(random) * 80.0f - 40.0f, 0, unit(random) * 80.0f - 40.0f}, {},
                                         {i % 97 == 3 ? 0.0f : i == 1 ? 6.0f : 0.3f + unit(random), 2}));
        // Against the list itself: each agent kept is found at its own spot, none left out is
        // found, and the largest walker is the plain largest radius.
        auto matchesTheList = [&](const AgentNeighbourSnapshot& s) {
            float largest = 0.0f;
            for (Entity e : walkers) {
                const float3 p = w.Transform(e).Position;
                const float radius = w.em.GetComponentData<AgentShape>(e).Radius;
                if (radius > 0.0f) largest = std::max(largest, radius);
                int found = 0;
                s.ForEachWalkerNear({p.x, p.z}, [&](const AgentNeighbourSnapshot::Walker& other) {
                    if (other.entity != e) return;
                    ++found;
                    EXPECT_EQ(other.position, float2(p.x, p.z));
                });
                EXPECT_EQ(found, radius > 0.0f ? 1 : 0);
            }
            EXPECT_EQ(s.LargestWalker(), largest);
            for (Entity e : bodies) {
                const float3 p = w.Transform(e).Position;
                const Body* b = s.FindBody(e);
                ASSERT_EQ(b != nullptr, std::isfinite(p.x));
                if (b) {
                    EXPECT_EQ(b->footprint.Centre, float2(p.x, p.z));
                }
            }
        };
        auto walkersSeen = [&](const AgentNeighbourSnapshot& s) {
            std::vector<Entity> seen;
            for (Entity e : walkers) {
                const float3 p = w.Transform(e).Position;
                s.ForEachWalkerNear({p.x, p.z}, [&](const AgentNeighbourSnapshot::Walker& other) { seen.push_back(other.entity); });
            }
            return seen;
        };
        const EntityQuery all = QueryBuilder().WithAll<AgentShape>().Build(w.em);
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            JobSystem::SetWorkerCount(workers);
            AgentNeighbourSnapshot plain;
            plain.Create(w.em);
            plain.Capture();
            // Sized by the walkers of the last capture, the second capture of the same walkers
            // sizes its bodies' grid as the plain one does.
            for (auto sizing : {AgentNeighbourSnapshot::BodyGridBy::WalkersJustRead, AgentNeighbourSnapshot::BodyGridBy::WalkersLastRead}) {
                SCOPED_TRACE(sizing == AgentNeighbourSnapshot::BodyGridBy::WalkersJustRead ? "just read" : "last read");
                AgentNeighbourSnapshot beside;
                beside.Create(w.em);
                std::vector<int> runs(size_t(all.CalculateEntityCount()), 0);
                CountRunsJob job{&runs};
                // The first capture finds the walkers' reach changed from none, the second not.
                beside.CaptureThenRun(job, all, sizing);
                if (sizing == AgentNeighbourSnapshot::BodyGridBy::WalkersJustRead) {
                    matchesTheList(beside);
                    const std::vector<Body> a = Seen(beside), b = Seen(plain);
                    ASSERT_EQ(a.size(), b.size());
                    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i])) << i;
                }
                beside.CaptureThenRun(job, all, sizing);
                EXPECT_EQ(runs, std::vector<int>(runs.size(), 2));
                matchesTheList(beside);
                EXPECT_EQ(beside.LargestWalker(), plain.LargestWalker());
                EXPECT_EQ(walkersSeen(beside), walkersSeen(plain));
                const std::vector<Body> a = Seen(beside), b = Seen(plain);
                ASSERT_EQ(a.size(), b.size());
                for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i])) << i;
            }
        }
        JobSystem::SetWorkerCount(0);

    }
}

// A snapshot taken again after bodies die, join or leave finds each body where a fresh snapshot
// does, and none that is gone: also when a new body takes a dead one's entity index.
TEST(AgentNeighbourSnapshot, TakenAgainAfterBodiesComeAndGoItFindsEachBodyAsAFreshOneDoes) {
    NavigationTestWorld w;
    std::vector<Entity> bodies;
    auto addBody = [&](float x) {
        Entity e = w.AddAgent({x, 0.0f, 0.5f * x}, {}, {1.0f, 2, AgentShapeType::Cylinder});
        w.em.AddComponent<AgentCustomLocomotionTag>(e);
        bodies.push_back(e);
        return e;
    };
    for (int i = 0; i < 40; ++i) addBody(float(i) * 3.0f);
    AgentNeighbourSnapshot kept;
    kept.Create(w.em);
    kept.CaptureBodies();
    std::vector<Entity> gone;
    const std::function<void()> changes[] = {
        [&] {},
        [&] { w.em.DestroyEntity(bodies[20]), gone.push_back(bodies[20]); },
        [&] { addBody(-7.0f); },
        [&] { w.em.RemoveComponent<AgentCustomLocomotionTag>(bodies[3]), gone.push_back(bodies[3]); },
        [&] { w.em.DestroyEntity(bodies[0]), gone.push_back(bodies[0]), addBody(-11.0f); },
    };
    for (size_t c = 0; c < std::size(changes); ++c) {
        SCOPED_TRACE(c);
        changes[c]();
        kept.CaptureBodies();
        AgentNeighbourSnapshot fresh;
        fresh.Create(w.em);
        fresh.CaptureBodies();
        ASSERT_NO_FATAL_FAILURE(ExpectSameBodies(kept, fresh, bodies));
        for (Entity e : gone) EXPECT_EQ(kept.FindBody(e), nullptr);
    }
}

// The squares' test lets a walker go only where the plain distance would: at the reach itself
// and a few floats either side, in every direction, and for tiny, huge and odd reaches.
TEST(AgentNeighbourSnapshot, SurelyBeyondNeverLetsGoAWalkerWithinReach) {
    const float reaches[] = {1e-20f, 1e-10f, 0.3f, 1.0f, 7.5f, 1e10f, 1e16f, 0.0f, -1.0f, NAN, INFINITY};
    const float2 directions[] = {{1, 0}, {0, -1}, {0.6f, 0.8f}, {-0.70710678f, 0.70710678f}, {0.28f, -0.96f}};
    for (float reach : reaches) {
        SCOPED_TRACE(reach);
        for (const float2& direction : directions) {
            float length = std::isfinite(reach) && reach > 0.0f ? reach : 1.0f;
            for (int k = 0; k < 6; ++k) length = std::nextafter(length, 0.0f);
            for (int k = 0; k < 12; ++k, length = std::nextafter(length, INFINITY)) {
                const float2 v = direction * length;
                if (AgentNeighbourSnapshot::SurelyBeyond(v, reach)) {
                    EXPECT_FALSE(math::length(v) < reach) << k;
                }
            }
        }
        for (const float2& v : {float2(NAN, 0.0f), float2(INFINITY, 0.0f), float2(0.0f), float2(-0.0f, 0.0f)})
            if (AgentNeighbourSnapshot::SurelyBeyond(v, reach)) {
                EXPECT_FALSE(math::length(v) < reach);
            }
    }
    // It does let the far ones go.
    EXPECT_TRUE(AgentNeighbourSnapshot::SurelyBeyond(float2(0.0f, 2.0f), 1.0f));
    EXPECT_FALSE(AgentNeighbourSnapshot::SurelyBeyond(float2(0.0f, 0.5f), 1.0f));
}
