#include <benchmark/benchmark.h>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 2, z = 3;
};
struct Extra {
    int value = 0;
};

constexpr int Million = 1'000'000;

struct MoveJob {
    float dt;
    void Execute(Position& p, const Velocity& v) const {
        p.x += v.x * dt;
        p.y += v.y * dt;
        p.z += v.z * dt;
    }
};

void UpdatePositions(benchmark::State& state, int workers) {
    JobSystem::SetWorkerCount(workers);
    EntityManager em;
    Archetype* archetype = em.GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()});
    for (int i = 0; i < Million; ++i) em.CreateEntity(archetype);
    auto query = QueryBuilder().WithAll<Position, Velocity>().Build(em);
    MoveJob job{1.0f / 60};
    for (auto _ : state) {
        ScheduleParallel(job, query);
        benchmark::ClobberMemory();
    }
    state.counters["ns/entity"] = benchmark::Counter(double(Million), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
    JobSystem::SetWorkerCount(0);
}
void BM_UpdateSerial(benchmark::State& state) { UpdatePositions(state, 1); }
void BM_UpdateParallel(benchmark::State& state) { UpdatePositions(state, 0); }

// The same update over two plain arrays: the floor the chunked update is measured against.
void BM_UpdatePlainArrays(benchmark::State& state) {
    std::vector<Position> positions(Million);
    std::vector<Velocity> velocities(Million);
    MoveJob job{1.0f / 60};
    for (auto _ : state) {
        for (int i = 0; i < Million; ++i) job.Execute(positions[size_t(i)], velocities[size_t(i)]);
        benchmark::ClobberMemory();
    }
    state.counters["ns/entity"] = benchmark::Counter(double(Million), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_CreateDestroy(benchmark::State& state) {
    for (auto _ : state) {
        EntityManager em;
        Archetype* archetype = em.GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()});
        std::vector<Entity> entities;
        entities.reserve(Million);
        for (int i = 0; i < Million; ++i) entities.push_back(em.CreateEntity(archetype));
        benchmark::DoNotOptimize(entities.data());
        state.PauseTiming();
        state.ResumeTiming();
        for (Entity e : entities) em.DestroyEntity(e);
    }
}

void BM_CreateOnly(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto em = std::make_unique<EntityManager>();
        Archetype* archetype = em->GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()});
        state.ResumeTiming();
        for (int i = 0; i < Million; ++i) em->CreateEntity(archetype);
        state.PauseTiming();
        em.reset();
        state.ResumeTiming();
    }
}

void BM_AddRemoveComponent(benchmark::State& state) {
    EntityManager em;
    Archetype* archetype = em.GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()});
    std::vector<Entity> entities;
    for (int i = 0; i < Million; ++i) entities.push_back(em.CreateEntity(archetype));
    for (auto _ : state) {
        for (Entity e : entities) em.AddComponent<Extra>(e);
        for (Entity e : entities) em.RemoveComponent<Extra>(e);
    }
}

void BM_AddRemoveComponentByQuery(benchmark::State& state) {
    EntityManager em;
    Archetype* archetype = em.GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()});
    for (int i = 0; i < Million; ++i) em.CreateEntity(archetype);
    auto without = QueryBuilder().WithAll<Position>().WithNone<Extra>().Build(em);
    auto with = QueryBuilder().WithAll<Position, Extra>().Build(em);
    for (auto _ : state) {
        em.AddComponent<Extra>(without);
        em.RemoveComponent<Extra>(with);
    }
}

void BM_PlaybackInstantiateAndSet(benchmark::State& state) {
    EntityManager em;
    Entity prefab = em.CreateEntity<Prefab, Position, Velocity>();
    for (auto _ : state) {
        state.PauseTiming();
        EntityCommandBuffer ecb;
        auto writer = ecb.AsParallelWriter();
        for (int i = 0; i < 100'000; ++i) {
            Entity e = writer.Instantiate(i, prefab);
            writer.SetComponent(i, e, Position{float(i), 0, 0});
        }
        state.ResumeTiming();
        ecb.Playback(em);
        state.PauseTiming();
        for (Entity e : QueryBuilder().WithAll<Position>().Build(em).ToEntityArray()) em.DestroyEntity(e);
        state.ResumeTiming();
    }
}
}  // namespace

BENCHMARK(BM_UpdateSerial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdatePlainArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRemoveComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRemoveComponentByQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackInstantiateAndSet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
