/*
 * Runs entity jobs over real queries and checks that the thread count leaves no mark on the
 * result. One job moves positions, records sort keys and spawns copies through a command buffer
 * that is played back after the job; the same world is built and stepped with 1 and with 15
 * workers and compared entry by entry. A smaller job checks the sort key alone.
 */
#include <gtest/gtest.h>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
struct Pos {
    float x = 0, y = 0;
};
struct Vel {
    float x = 0, y = 0;
};
struct Seen {
    int sortKey = -1;
    int neighbourSum = 0;
};
struct Spawned {};

struct StepJob {
    ComponentLookup<Vel> velocities;
    EntityCommandBuffer::ParallelWriter ECB;
    Entity prefab;
    Entity first;
    void Execute(Entity e, SortKey key, Pos& p, const Vel& v, Seen& seen) {
        p.x += v.x;
        p.y += v.y * 0.5f;
        seen.sortKey = key;
        // Reading another entity through a lookup is allowed for what no job writes: its velocity,
        // not the position its own job is moving at the same time.
        seen.neighbourSum = int(velocities[first].x) + int(v.y);
        // Keys 0, 7, ... 19999 spawn, 2858 copies a frame. The key goes into the copy's y, so a
        // playback order that depended on the threads would show when the results are compared.
        if (key.Value % 7 == 0) {
            Entity s = ECB.Instantiate(key, prefab);
            ECB.SetComponent(key, s, Pos{p.x, float(key.Value)});
        }
        (void)e;
    }
};

std::vector<std::pair<Pos, Seen>> RunWith(int workers) {
    JobSystem::SetWorkerCount(workers);
    EntityManager em;
    Entity prefab = em.CreateEntity<Prefab, Pos, Spawned>();
    Entity first{};
    for (int i = 0; i < 20000; ++i) {
        Entity e = em.CreateEntity<Pos, Vel, Seen>();
        // Entity 3 has velocity (3, 3), so neighbourSum comes out as 3 plus the entity's own i %
        // 5.
        if (i == 3) first = e;
        em.SetComponentData(e, Vel{float(i % 13), float(i % 5)});
    }
    auto query = QueryBuilder().WithAll<Pos, Vel, Seen>().Build(em);
    // The copies have neither Vel nor Seen, so the query holds the same 20000 entities in each
    // frame.
    for (int frame = 0; frame < 3; ++frame) {
        EntityCommandBuffer ecb;
        StepJob job{ComponentLookup<Vel>(em), ecb.AsParallelWriter(), prefab, first};
        ScheduleParallel(job, query);
        ecb.Playback(em);
    }
    std::vector<std::pair<Pos, Seen>> out;
    auto all = QueryBuilder().WithAll<Pos>().Build(em);
    for (Entity e : all.ToEntityArray()) {
        Seen s = em.HasComponent<Seen>(e) ? em.GetComponentData<Seen>(e) : Seen{};
        out.push_back({em.GetComponentData<Pos>(e), s});
    }
    return out;
}
}  // namespace

TEST(ParallelJobs, OneWorkerAndManyLeaveIdenticalData) {
    auto serial = RunWith(1);
    auto parallel = RunWith(15);
    JobSystem::SetWorkerCount(0);
    ASSERT_EQ(serial.size(), parallel.size());
    for (size_t i = 0; i < serial.size(); ++i) {
        // Exact equality is fair: no sum is gathered across threads, so an entity goes through the
        // same arithmetic either way.
        ASSERT_EQ(serial[i].first.x, parallel[i].first.x) << i;
        ASSERT_EQ(serial[i].first.y, parallel[i].first.y) << i;
        ASSERT_EQ(serial[i].second.sortKey, parallel[i].second.sortKey) << i;
        ASSERT_EQ(serial[i].second.neighbourSum, parallel[i].second.neighbourSum) << i;
    }
    EXPECT_GT(serial.size(), 20000u);  // the spawned copies are there too
}

TEST(ParallelJobs, SortKeyIsTheIndexInTheQuery) {
    EntityManager em;
    for (int i = 0; i < 2000; ++i) em.CreateEntity<Pos, Vel, Seen>();
    for (int i = 0; i < 500; ++i) em.CreateEntity<Pos, Seen>();  // another archetype, not matched
    auto query = QueryBuilder().WithAll<Vel, Seen>().Build(em);
    struct KeyJob {
        void Execute(SortKey key, Seen& s) { s.sortKey = key; }
    } job;
    ScheduleParallel(job, query);
    auto seen = query.ToComponentDataArray<Seen>();
    // The array is in query order, so entry i must carry key i.
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].sortKey, int(i));
}
