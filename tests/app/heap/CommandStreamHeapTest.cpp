#include <gtest/gtest.h>

#include <vector>

#include "HeapCount.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/JobSystem.h"
#include "engine/transforms/TransformComponents.h"

namespace {
struct Mark {
    int value = 0;
};
}  // namespace

// A thread's first record into a buffer used to grow its stream from nothing: a death late in a
// battle, on a worker that had recorded none before, allocated inside the frame. With the room
// reserved ahead, any spread of the records over the workers allocates nothing, and plays back.
TEST(CommandStreamHeap, ReservedStreamsTakeEveryThreadsFirstRecordsWithoutAllocating) {
    constexpr int Workers = 4, Entities = 256, PerEntity = 3;
    eng::JobSystem::SetWorkerCount(Workers);
    eng::EntityManager em;
    std::vector<eng::Entity> entities;
    for (int i = 0; i < Entities; ++i) entities.push_back(em.CreateEntity<Mark>());
    // Room for every record on each thread, as if one thread took them all.
    eng::EntityCommandBuffer::ReserveStreams(Entities * PerEntity, Entities * PerEntity * sizeof(eng::LocalTransform),
                                             Workers);
    {
        eng::EntityCommandBuffer ecb;
        eng::EntityCommandBuffer::ParallelWriter writer = ecb.AsParallelWriter();
        ASSERT_EQ(eng::JobSystem::WorkerCount(), Workers);  // the pool is started before counting
        const uint64_t before = HeapCount::Allocations();
        eng::JobSystem::ParallelFor(Entities, [&](int i) {
            writer.SetComponent(i, entities[size_t(i)], Mark{i});
            writer.AddComponent(i, entities[size_t(i)], eng::LocalTransform::FromPosition({float(i), 0, 0}));
            writer.RemoveComponent<Mark>(i, entities[size_t(i)]);
        });
        EXPECT_EQ(HeapCount::Allocations() - before, 0u);
        ecb.Playback(em);
    }
    for (int i = 0; i < Entities; ++i) {
        ASSERT_FALSE(em.HasComponent<Mark>(entities[size_t(i)]));
        ASSERT_EQ(em.GetComponentData<eng::LocalTransform>(entities[size_t(i)]).Position.x, float(i));
    }
    eng::EntityCommandBuffer::ReserveStreams(0, 0, 0);
    eng::JobSystem::SetWorkerCount(0);
}
