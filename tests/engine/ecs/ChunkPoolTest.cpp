#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
template <int N>
struct Step {
    int value = N;
};
struct Wide {
    float values[30000] = {};  // one entity's chunk is larger than a pooled block
};

template <int... N>
void WalkThroughSteps(EntityManager& em, Entity e, std::integer_sequence<int, N...>) {
    (em.AddComponent<Step<N>>(e), ...);
}
}  // namespace

// Baking walks each entity through many short-lived archetypes, one component at a time; each
// step makes a chunk in the next archetype and empties one in the last. The blocks must come back
// to the pool and be handed out again, or memory grows with every archetype passed through.
TEST(ChunkPool, EntitiesWalkingThroughManyArchetypesReuseBlocks) {
    EntityManager em;
    Entity resident = em.CreateEntity<Step<0>>();
    for (int round = 0; round < 3; ++round) {
        Entity walker = em.CreateEntity();
        WalkThroughSteps(em, walker, std::make_integer_sequence<int, 48>{});
        EXPECT_EQ(em.GetComponentData<Step<47>>(walker).value, 47);
        em.DestroyEntity(walker);
    }
    EXPECT_EQ(em.GetComponentData<Step<0>>(resident).value, 0);
    // The empty archetype's chunk (left by the walkers' creation) is gone again; the resident's stays.
    EXPECT_EQ(em.GetChunkPool().BlocksInUse(), 1);
    EXPECT_EQ(em.GetChunkPool().SlabCount(), 1);
}

TEST(ChunkPool, ChunksLargerThanABlockGoToTheHeapAndBack) {
    EntityManager em;
    std::vector<Entity> es;
    for (int i = 0; i < 3; ++i) {
        Entity e = em.CreateEntity<Wide, Step<1>>();
        Wide wide;
        wide.values[29999] = float(i);
        em.SetComponentData(e, wide);
        es.push_back(e);
    }
    em.AddComponent<Step<2>>(es[0]);
    em.RemoveComponent<Step<1>>(es[1]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(em.GetComponentData<Wide>(es[size_t(i)]).values[29999], float(i));
    EXPECT_EQ(em.GetChunkPool().BlocksInUse(), 3);  // one entity a chunk
    EXPECT_EQ(em.GetChunkPool().SlabCount(), 0);
    for (Entity e : es) em.DestroyEntity(e);
    EXPECT_EQ(em.GetChunkPool().BlocksInUse(), 0);  // leak checkers see the large blocks go
}

namespace {
template <int... N>
std::vector<Entity> OneEntityPerArchetype(EntityManager& em, std::integer_sequence<int, N...>) {
    std::vector<Entity> es;
    (es.push_back(em.CreateEntity<Step<N>>()), ...);
    (em.SetComponentData(es[size_t(N)], Step<N>{1000 + N}), ...);
    return es;
}
template <int... N>
int EntitiesThatKeptTheirValue(EntityManager& em, const std::vector<Entity>& es, std::integer_sequence<int, N...>) {
    return (int(em.GetComponentData<Step<N>>(es[size_t(N)]).value == 1000 + N) + ...);
}
}  // namespace

// A battle reserves a large slab at its start, and a pool that runs dry grows by half of what it
// has: blocks of slabs of any size must each serve one chunk, none overlapping another.
TEST(ChunkPool, ReservedAndGrownSlabsHandOutSeparateBlocks) {
    EntityManager em;
    em.ReserveChunks(40);
    EXPECT_EQ(em.GetChunkPool().SlabCount(), 1);
    constexpr auto steps = std::make_integer_sequence<int, 48>{};
    std::vector<Entity> es = OneEntityPerArchetype(em, steps);
    EXPECT_EQ(EntitiesThatKeptTheirValue(em, es, steps), 48);
    EXPECT_EQ(em.GetChunkPool().BlocksInUse(), 48);
    EXPECT_EQ(em.GetChunkPool().SlabCount(), 2);  // 40, then 20 more
}

// The blocks a battle reserves at its start are made resident there, so the chunks its frames
// fill take no first-touch faults; a block handed out later is one of them.
TEST(ChunkPool, ReservedBlocksAreResidentBeforeTheyAreHandedOut) {
    ChunkPool pool;
    pool.Reserve(4);
    const long page = sysconf(_SC_PAGESIZE);
    for (int i = 0; i < 4; ++i) {
        Chunk* chunk = pool.Acquire(Archetype::ChunkBytes);
        const auto first = reinterpret_cast<uintptr_t>(chunk->data) & ~uintptr_t(page - 1);
        const auto end = reinterpret_cast<uintptr_t>(chunk->data) + ChunkPool::BlockBytes;
        std::vector<unsigned char> resident((end - first + size_t(page) - 1) / size_t(page));
        ASSERT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
        for (size_t p = 0; p < resident.size(); ++p) EXPECT_TRUE(resident[p] & 1) << "block " << i << ", page " << p;
    }
}
