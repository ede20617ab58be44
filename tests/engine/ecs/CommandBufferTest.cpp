/*
 * Checks how changes recorded in an EntityCommandBuffer reach an EntityManager at Playback. The
 * tests record through the buffer itself, through parallel writers or from jobs, play back into a
 * manager and read the outcome from components, Log buffers and queries. Order is made visible by
 * appending a key and a step to one Log buffer, whose elements then stand in playback order.
 * Deferred handles are followed by storing them in Link, which must hold the real entity
 * afterwards. The last test runs one script of changes through a buffer and straight on a second
 * manager, then compares the two worlds.
 */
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
// The base counts as the first member of the aggregate, so initializers open with {} for it:
// Log{{}, 5, 2} has key 5 and step 2.
struct Log : IBufferElementData {
    int key = 0;
    int step = 0;
};
struct Tagged {};
}  // namespace

// Names the field that holds a handle; the tests put deferred handles there and expect real
// entities after playback.
ECS_ENTITY_FIELDS(Link, other);

// All entities append to one shared buffer, so the place of an entry there shows when its command
// was played back, whichever worker recorded it.
struct RecordJob {
    EntityCommandBuffer::ParallelWriter ECB;
    Entity logEntity;
    void Execute(SortKey key, const Counter& c) {
        // Three commands per entity, recorded in order under the entity's key.
        for (int step = 0; step < 3; ++step) ECB.AppendToBuffer(key, logEntity, Log{{}, c.value, step});
    }
};

TEST(EntityCommandBuffer, PlaysBackInSortKeyOrderAndRecordingOrderWithinAKey) {
    // The expectations are the same for 1 and 15 workers: how the entities were split between
    // threads must not show in the result.
    for (int workers : {1, 15}) {
        JobSystem::SetWorkerCount(workers);
        EntityManager em;
        for (int i = 0; i < 3000; ++i) em.SetComponentData(em.CreateEntity<Counter>(), Counter{i});
        Entity logEntity = em.CreateEntity();
        em.AddBuffer<Log>(logEntity);
        auto query = QueryBuilder().WithAll<Counter>().Build(em);
        // The values in query order are the expected order of the keys. Each entity has its own
        // value, so a log entry can be traced to the entity that recorded it.
        auto values = query.ToComponentDataArray<Counter>();
        EntityCommandBuffer ecb;
        RecordJob job{ecb.AsParallelWriter(), logEntity};
        ScheduleParallel(job, query);
        ecb.Playback(em);
        auto log = em.GetBuffer<Log>(logEntity);
        ASSERT_EQ(log.Length(), 9000);
        for (int i = 0; i < 9000; ++i) {
            // Each entity owns three entries in a row: entry 7 must hold the value of entity 7 / 3
            // = 2 and step 7 % 3 = 1.
            ASSERT_EQ(log[i].key, values[size_t(i / 3)].value) << "workers " << workers;
            ASSERT_EQ(log[i].step, i % 3);
        }
    }
    // The worker count belongs to no object of this test, so the loop's last value, 15, would
    // otherwise stay set.
    JobSystem::SetWorkerCount(0);
}

TEST(EntityCommandBuffer, DeferredInstantiateCanBeSetAddedToAndReferenced) {
    EntityManager em;
    Entity prefab = em.CreateEntity<Prefab, Counter>();
    Entity holder = em.CreateEntity<Link>();
    EntityCommandBuffer ecb;
    Entity shell = ecb.Instantiate(prefab);
    // Until playback makes the copy, the handle is a placeholder with a negative index, which
    // tells it from the handle of an existing entity.
    EXPECT_LT(shell.Index, 0);
    ecb.SetComponent(shell, Counter{42});
    // A real handle stored in a deferred entity must come through playback unchanged, unlike the
    // deferred one stored in holder below.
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
    // Recording succeeds although e has no Counter; it is playback that drops the write without
    // adding the component.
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
    // Key 3 plays first, then the two writes under key 7 as recorded, so the values go 2, 1, 3 and
    // the last one stays.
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
        // Any of these writes leaking into a later buffer would turn the target's value into -1,
        // and a leaked Instantiate would raise the entity count checked at the end.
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
        // From the second round on, target already has a Link, so this add must overwrite it;
        // otherwise the check would still find the first copy with its value 10.
        next.AddComponent(target, Link{made});
        next.Playback(em);
        Entity copy = em.GetComponentData<Link>(target).other;
        ASSERT_TRUE(em.Exists(copy));
        EXPECT_EQ(em.GetComponentData<Counter>(copy).value, 10 + round);
    }
    EXPECT_EQ(em.GetComponentData<Counter>(target).value, 5);
    // The template also has a Counter, but its Prefab component keeps it out of a query that
    // doesn't ask for templates.
    EXPECT_EQ(QueryBuilder().WithAll<Counter>().Build(em).CalculateEntityCount(), 4);  // target and three copies
}

// Playback orders by sort key as a signed number, then by writer (the order writers were made),
// then by recording order: checked against those rules applied to the recorded list directly.
TEST(EntityCommandBuffer, PlaysBackBySignedKeyThenWriterThenRecordingOrder) {
    EntityManager em;
    Entity logEntity = em.CreateEntity();
    em.AddBuffer<Log>(logEntity);
    EntityCommandBuffer ecb;
    // Braced initializers are evaluated left to right, so the index in this array is also the
    // order in which the writers were made.
    EntityCommandBuffer::ParallelWriter writers[3] = {ecb.AsParallelWriter(), ecb.AsParallelWriter(),
                                                      ecb.AsParallelWriter()};
    // The negative keys would sort after the positive ones if compared as unsigned. Repeated keys,
    // such as -1 at positions 2 and 5, leave the order to the writer and the step.
    const int keys[] = {7, INT32_MIN, -1, 0, INT32_MAX, -1, 7, 0, -300, 1};
    struct Recorded {
        int key, writer, step;
    };
    std::vector<Recorded> recorded;
    for (int step = 0; step < 30; ++step) {
        // The writer works out as step % 3. Because 10 and 3 share no factor, the 30 steps pair
        // each key position with each writer exactly once.
        const int key = keys[step % 10], writer = (step * 7) % 3;
        writers[writer].AppendToBuffer(key, logEntity, Log{{}, key, step});
        recorded.push_back({key, writer, step});
    }
    ecb.Playback(em);
    // The comparison leaves the step out, and the stable sort keeps recording order for ties. Key
    // -1 is recorded at steps 2, 5, 12, 15, 22 and 25 by writers 2, 2, 0, 0, 1 and 1, so its
    // expected order is 12, 15, 22, 25, 2, 5.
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
        // The handle is used at once by the next two commands. They share its key and writer, so
        // recording order puts the instantiate ahead of them.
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
        // The copies have a Counter but no Link, so this finds the 2000 sources and not all 4000
        // entities.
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
        // Sorting brings equal handles next to each other, so finding no equal neighbours proves
        // that no two sources share a copy.
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(std::adjacent_find(copies.begin(), copies.end()), copies.end());
    }
    JobSystem::SetWorkerCount(0);
}

namespace {
struct Mass {
    float kg = 0;
};
struct Companion {
    int value = 0;
};

// Two managers filled by this function must end up with the same handles and values, so nothing
// here may depend on anything but i. The differing remainders give mixed archetypes: entity 9 gets
// both a Log buffer and a companion, entity 2 neither.
void BuildChangeWorld(EntityManager& em, std::vector<Entity>& made) {
    for (int i = 0; i < 300; ++i) {
        Entity e = em.CreateEntity<Counter, Link>();
        em.SetComponentData(e, Counter{i});
        em.SetComponentData(e, Link{Entity{i + 1, 1}});
        if (i % 3 == 0) em.AddBuffer<Log>(e).Add(Log{{}, i, 0});
        if (i % 4 == 1) em.AddComponentObject(e, std::make_shared<Companion>(Companion{i}));
        made.push_back(e);
    }
}

// The same script of changes, through a command buffer or straight to the manager.
template <class Add, class Remove, class Set>
void RunChangeScript(const std::vector<Entity>& made, Add add, Remove remove, Set set) {
    // The callbacks decide where a change goes; the order of the calls is the same for both worlds
    // and is part of what is compared.
    for (int i = 0; i < int(made.size()); ++i) {
        const Entity e = made[size_t(i)];
        // Besides plain changes, the cases cover a component added and removed in one run (2 and
        // 4), an add over an existing value (4 and 5), removal of something absent (Mass in 5, the
        // companion of entity 7 in 1) and a step back to the previous entity (5).
        switch (i % 6) {
            case 0: remove(e, ComponentType<Link>::Index()); add(e, Tagged{}); add(e, Mass{float(i)}); break;
            case 1: remove(e, ComponentType<Managed<Companion>>::Index()); remove(e, ComponentType<Counter>::Index()); break;
            case 2: add(e, Tagged{}); remove(e, ComponentType<Tagged>::Index()); add(e, Mass{1}); break;
            case 3: remove(e, ComponentType<Log>::Index()); add(e, Tagged{}); remove(e, ComponentType<Link>::Index()); break;
            case 4: add(e, Mass{2}); set(e, Counter{-i}); add(e, Counter{i * 2}); remove(e, ComponentType<Mass>::Index()); break;
            case 5: remove(e, ComponentType<Mass>::Index()); add(e, Counter{7}); remove(made[size_t(i - 1)], ComponentType<Counter>::Index()); break;
        }
    }
}
}  // namespace

// A run of adds and removes on one entity is played back as one move. What it leaves must be
// what the same changes made one by one leave: chunk layout, values, buffers, companions and the
// handles the next creations get.
TEST(EntityCommandBuffer, RunsOfAddsAndRemovesLeaveWhatOneByOneLeaves) {
    EntityManager played, direct;
    std::vector<Entity> a, b;
    BuildChangeWorld(played, a);
    BuildChangeWorld(direct, b);
    // The comparisons below use handles from a in both worlds, which only works if both gave out
    // the same ones.
    ASSERT_EQ(a, b);

    EntityCommandBuffer ecb;
    RunChangeScript(
        a, [&](Entity e, auto value) { ecb.AddComponent(e, value); },
        [&](Entity e, TypeIndex t) {
            // The script names a type by its index while the buffer is called with the type
            // itself, so the index is matched here. A type added to the script's removals needs a
            // line too, or its removal goes unrecorded.
            if (t == ComponentType<Link>::Index()) ecb.RemoveComponent<Link>(e);
            if (t == ComponentType<Counter>::Index()) ecb.RemoveComponent<Counter>(e);
            if (t == ComponentType<Mass>::Index()) ecb.RemoveComponent<Mass>(e);
            if (t == ComponentType<Tagged>::Index()) ecb.RemoveComponent<Tagged>(e);
            if (t == ComponentType<Log>::Index()) ecb.RemoveComponent<Log>(e);
            if (t == ComponentType<Managed<Companion>>::Index()) ecb.RemoveComponent<Managed<Companion>>(e);
        },
        [&](Entity e, auto value) { ecb.SetComponent(e, value); });
    ecb.Playback(played);
    RunChangeScript(
        b, [&](Entity e, auto value) { direct.AddComponentData(e, value); },
        [&](Entity e, TypeIndex t) { direct.RemoveComponent(e, t); },
        [&](Entity e, auto value) {
            // Mirrors the buffer's rule that a set on an entity without the component is dropped.
            if (direct.HasComponent<decltype(value)>(e)) direct.SetComponentData(e, value);
        });

    ASSERT_EQ(played.Archetypes().size(), direct.Archetypes().size());
    // Archetypes are matched by position, so they must also have come into the list in the same
    // order.
    for (size_t k = 0; k < played.Archetypes().size(); ++k) {
        const Archetype& pa = *played.Archetypes()[k];
        const Archetype& da = *direct.Archetypes()[k];
        ASSERT_EQ(pa.Types(), da.Types()) << "archetype " << k;
        ASSERT_EQ(pa.Chunks().size(), da.Chunks().size()) << "archetype " << k;
        for (size_t c = 0; c < pa.Chunks().size(); ++c) {
            const Chunk& pc = *pa.Chunks()[c];
            const Chunk& dc = *da.Chunks()[c];
            // Comparing rows in order also catches a different shuffle of the entities left behind
            // when others move out.
            ASSERT_EQ(std::vector<Entity>(pc.Entities(), pc.Entities() + pc.count),
                      std::vector<Entity>(dc.Entities(), dc.Entities() + dc.count));
        }
    }
    for (Entity e : a) {
        ASSERT_EQ(played.Exists(e), direct.Exists(e));
        EXPECT_EQ(played.HasComponent<Tagged>(e), direct.HasComponent<Tagged>(e));
        if (auto* p = played.GetComponentPtr<Counter>(e)) EXPECT_EQ(p->value, direct.GetComponentPtr<Counter>(e)->value);
        else EXPECT_FALSE(direct.HasComponent<Counter>(e));
        if (auto* p = played.GetComponentPtr<Link>(e)) EXPECT_EQ(p->other, direct.GetComponentPtr<Link>(e)->other);
        else EXPECT_FALSE(direct.HasComponent<Link>(e));
        if (auto* p = played.GetComponentPtr<Mass>(e)) EXPECT_EQ(p->kg, direct.GetComponentPtr<Mass>(e)->kg);
        else EXPECT_FALSE(direct.HasComponent<Mass>(e));
        ASSERT_EQ(played.HasBuffer<Log>(e), direct.HasBuffer<Log>(e));
        if (played.HasBuffer<Log>(e)) {
            ASSERT_EQ(played.GetBuffer<Log>(e).Length(), direct.GetBuffer<Log>(e).Length());
            if (played.GetBuffer<Log>(e).Length() > 0) {
                EXPECT_EQ(played.GetBuffer<Log>(e)[0].key, direct.GetBuffer<Log>(e)[0].key);
            }
        }
        const Companion* pc = played.GetComponentObject<Companion>(e);
        const Companion* dc = direct.GetComponentObject<Companion>(e);
        // Each world made its own companion objects, so the pointers differ; first presence is
        // compared, then the value.
        ASSERT_EQ(pc == nullptr, dc == nullptr);
        if (pc) {
            EXPECT_EQ(pc->value, dc->value);
        }
    }
    // Equal handles here show that playback used up no entity slots of its own.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(played.CreateEntity<Counter>(), direct.CreateEntity<Counter>());
}
