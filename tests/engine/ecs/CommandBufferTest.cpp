#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
struct Counter {
    int value = 0;
};
struct Link {
    Entity other;
};
struct Log : IBufferElementData {
    int key = 0;
    int step = 0;
};
struct Tagged {};
}  // namespace

ECS_ENTITY_FIELDS(Link, other);

struct RecordJob {
    EntityCommandBuffer::ParallelWriter ECB;
    Entity logEntity;
    void Execute(SortKey key, const Counter& c) {
        // Three commands per entity, recorded in order under the entity's key.
        for (int step = 0; step < 3; ++step) ECB.AppendToBuffer(key, logEntity, Log{{}, c.value, step});
    }
};

TEST(EntityCommandBuffer, PlaysBackInSortKeyOrderAndRecordingOrderWithinAKey) {
    for (int workers : {1, 15}) {
        JobSystem::SetWorkerCount(workers);
        EntityManager em;
        for (int i = 0; i < 3000; ++i) em.SetComponentData(em.CreateEntity<Counter>(), Counter{i});
        Entity logEntity = em.CreateEntity();
        em.AddBuffer<Log>(logEntity);
        auto query = QueryBuilder().WithAll<Counter>().Build(em);
        auto values = query.ToComponentDataArray<Counter>();
        EntityCommandBuffer ecb;
        RecordJob job{ecb.AsParallelWriter(), logEntity};
        ScheduleParallel(job, query);
        ecb.Playback(em);
        auto log = em.GetBuffer<Log>(logEntity);
        ASSERT_EQ(log.Length(), 9000);
        for (int i = 0; i < 9000; ++i) {
            ASSERT_EQ(log[i].key, values[size_t(i / 3)].value) << "workers " << workers;
            ASSERT_EQ(log[i].step, i % 3);
        }
    }
    JobSystem::SetWorkerCount(0);
}

TEST(EntityCommandBuffer, DeferredInstantiateCanBeSetAddedToAndReferenced) {
    EntityManager em;
    Entity prefab = em.CreateEntity<Prefab, Counter>();
    Entity holder = em.CreateEntity<Link>();
    EntityCommandBuffer ecb;
    Entity shell = ecb.Instantiate(prefab);
    EXPECT_LT(shell.Index, 0);
    ecb.SetComponent(shell, Counter{42});
    ecb.AddComponent(shell, Link{holder});
    ecb.AddComponent<Tagged>(shell);
    ecb.SetComponent(holder, Link{shell});  // stores the deferred handle
    ecb.Playback(em);

    Entity real = em.GetComponentData<Link>(holder).other;
    ASSERT_TRUE(em.Exists(real));
    EXPECT_EQ(em.GetComponentData<Counter>(real).value, 42);
    EXPECT_EQ(em.GetComponentData<Link>(real).other, holder);
    EXPECT_TRUE(em.HasComponent<Tagged>(real));
    EXPECT_FALSE(em.HasComponent<Prefab>(real));
}

TEST(EntityCommandBuffer, SetNeedsTheComponentWhileAddDoesNot) {
    EntityManager em;
    Entity e = em.CreateEntity();
    EntityCommandBuffer ecb;
    ecb.SetComponent(e, Counter{5});
    ecb.Playback(em);
    EXPECT_FALSE(em.HasComponent<Counter>(e));
    ecb.AddComponent(e, Counter{6});
    ecb.DestroyEntity(Entity{999, 1});  // a handle to nothing is skipped
    ecb.Playback(em);
    EXPECT_EQ(em.GetComponentData<Counter>(e).value, 6);
}

TEST(EntityCommandBuffer, LaterWritesToOneEntityWinWithinAKey) {
    EntityManager em;
    Entity e = em.CreateEntity<Counter>();
    EntityCommandBuffer ecb;
    auto writer = ecb.AsParallelWriter();
    writer.SetComponent(7, e, Counter{1});
    writer.SetComponent(3, e, Counter{2});
    writer.SetComponent(7, e, Counter{3});
    ecb.Playback(em);
    EXPECT_EQ(em.GetComponentData<Counter>(e).value, 3);
}

// Buffers hand their storage back for the next buffer to use: what one buffer recorded, played back
// or not, must never reach another, and a deferred entity of one must not name another's.
TEST(EntityCommandBuffer, ABufferMadeAfterAnotherPlaysBackOnlyItsOwnCommands) {
    EntityManager em;
    Entity target = em.CreateEntity<Counter>();
    Entity prefab = em.CreateEntity<Prefab, Counter>();
    {
        EntityCommandBuffer dropped;  // never played back
        auto writer = dropped.AsParallelWriter();
        for (int i = 0; i < 100; ++i) writer.SetComponent(i, target, Counter{-1});
        writer.Instantiate(0, prefab);
        dropped.Instantiate(prefab);
    }
    {
        EntityCommandBuffer played;
        played.SetComponent(target, Counter{5});
        played.Playback(em);
    }
    for (int round = 0; round < 3; ++round) {
        EntityCommandBuffer next;
        EXPECT_TRUE(next.IsEmpty());
        Entity made = next.Instantiate(prefab);
        next.SetComponent(made, Counter{10 + round});
        next.AddComponent(target, Link{made});
        next.Playback(em);
        Entity copy = em.GetComponentData<Link>(target).other;
        ASSERT_TRUE(em.Exists(copy));
        EXPECT_EQ(em.GetComponentData<Counter>(copy).value, 10 + round);
    }
    EXPECT_EQ(em.GetComponentData<Counter>(target).value, 5);
    EXPECT_EQ(QueryBuilder().WithAll<Counter>().Build(em).CalculateEntityCount(), 4);  // target and three copies
}

// Playback orders by sort key as a signed number, then by writer (the order writers were made),
// then by recording order: checked against those rules applied to the recorded list directly.
TEST(EntityCommandBuffer, PlaysBackBySignedKeyThenWriterThenRecordingOrder) {
    EntityManager em;
    Entity logEntity = em.CreateEntity();
    em.AddBuffer<Log>(logEntity);
    EntityCommandBuffer ecb;
    EntityCommandBuffer::ParallelWriter writers[3] = {ecb.AsParallelWriter(), ecb.AsParallelWriter(),
                                                      ecb.AsParallelWriter()};
    const int keys[] = {7, INT32_MIN, -1, 0, INT32_MAX, -1, 7, 0, -300, 1};
    struct Recorded {
        int key, writer, step;
    };
    std::vector<Recorded> recorded;
    for (int step = 0; step < 30; ++step) {
        const int key = keys[step % 10], writer = (step * 7) % 3;
        writers[writer].AppendToBuffer(key, logEntity, Log{{}, key, step});
        recorded.push_back({key, writer, step});
    }
    ecb.Playback(em);
    std::stable_sort(recorded.begin(), recorded.end(), [](const Recorded& a, const Recorded& b) {
        return a.key != b.key ? a.key < b.key : a.writer < b.writer;
    });
    auto log = em.GetBuffer<Log>(logEntity);
    ASSERT_EQ(log.Length(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(log[i].key, recorded[size_t(i)].key) << i;
        EXPECT_EQ(log[i].step, recorded[size_t(i)].step) << i;
    }
}

struct CopyJob {
    EntityCommandBuffer::ParallelWriter ECB;
    Entity prefab;
    void Execute(Entity e, SortKey key, const Counter& c) {
        Entity copy = ECB.Instantiate(key, prefab);
        ECB.SetComponent(key, copy, c);
        ECB.AddComponent(key, e, Link{copy});  // stores the deferred handle
    }
};

// Deferred entities made on many threads at once each bind to their own copy.
TEST(EntityCommandBuffer, DeferredEntitiesFromManyThreadsBindToTheirOwnCopies) {
    for (int workers : {1, 15}) {
        JobSystem::SetWorkerCount(workers);
        EntityManager em;
        Entity prefab = em.CreateEntity<Prefab, Counter>();
        for (int i = 0; i < 2000; ++i) em.SetComponentData(em.CreateEntity<Counter>(), Counter{i});
        auto query = QueryBuilder().WithAll<Counter>().Build(em);
        EntityCommandBuffer ecb;
        CopyJob job{ecb.AsParallelWriter(), prefab};
        ScheduleParallel(job, query);
        ecb.Playback(em);
        auto linked = QueryBuilder().WithAll<Counter, Link>().Build(em).ToEntityArray();
        ASSERT_EQ(linked.size(), 2000u) << "workers " << workers;
        std::vector<Entity> copies;
        for (Entity e : linked) {
            Entity copy = em.GetComponentData<Link>(e).other;
            ASSERT_TRUE(em.Exists(copy));
            EXPECT_FALSE(em.HasComponent<Link>(copy));
            EXPECT_EQ(em.GetComponentData<Counter>(copy).value, em.GetComponentData<Counter>(e).value);
            copies.push_back(copy);
        }
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(std::adjacent_find(copies.begin(), copies.end()), copies.end());
    }
    JobSystem::SetWorkerCount(0);
}
