// What a fork-join costs on the workers, and what a parallel job costs over queries of the sizes
// a battle frame runs: the frame is a chain of such loops, many of them short, so their fixed
// cost bounds how far the frame scales.
//   BM_ForkJoin/loops:N/work_ns:W   N indices of W ns of work each, one fork-join per iteration
//   BM_Schedule/entities:N          a light job over N entities in chunks of a unit's size
//   BM_AfterSerial/serial_us:S      S us of work on the calling thread alone (a system's serial
//                                   stretch), then three loops of 60 indices of 1 us back to back:
//                                   what the loops cost beyond S shows how fast idle workers answer
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {

void Work(int ns) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void BM_ForkJoin(benchmark::State& state) {
    const int count = int(state.range(0));
    const int ns = int(state.range(1));
    JobSystem::SetWorkerCount(int(state.range(2)));
    for (auto _ : state) JobSystem::ParallelFor(count, [ns](int) { Work(ns); });
    state.counters["workers"] = JobSystem::WorkerCount();
    JobSystem::SetWorkerCount(0);
}

void BM_AfterSerial(benchmark::State& state) {
    const int serialNs = int(state.range(0)) * 1000;
    JobSystem::SetWorkerCount(int(state.range(1)));
    for (auto _ : state) {
        Work(serialNs);
        for (int loop = 0; loop < 3; ++loop) JobSystem::ParallelFor(60, [](int) { Work(1000); });
    }
    state.counters["workers"] = JobSystem::WorkerCount();
    JobSystem::SetWorkerCount(0);
}

// A unit carries about a kilobyte of components, so its chunks hold some sixty entities.
struct Wide {
    float values[240] = {};
};
struct Heading {
    float x = 1, z = 0;
};

struct TurnJob {
    float angle;
    void Execute(Heading& h, const Wide& w) const {
        const float x = h.x + angle * h.z, z = h.z - angle * h.x;
        h.x = x + w.values[0];
        h.z = z;
    }
};

void BM_Schedule(benchmark::State& state) {
    const int entities = int(state.range(0));
    JobSystem::SetWorkerCount(int(state.range(1)));
    EntityManager em;
    Archetype* archetype = em.GetOrCreateArchetype({ComponentType<Heading>::Index(), ComponentType<Wide>::Index()});
    for (int i = 0; i < entities; ++i) em.CreateEntity(archetype);
    auto query = QueryBuilder().WithAll<Heading, Wide>().Build(em);
    TurnJob job{0.001f};
    for (auto _ : state) {
        ScheduleParallel(job, query);
        benchmark::ClobberMemory();
    }
    state.counters["workers"] = JobSystem::WorkerCount();
    JobSystem::SetWorkerCount(0);
}

}  // namespace

BENCHMARK(BM_ForkJoin)
    ->ArgNames({"loops", "work_ns", "workers"})
    ->ArgsProduct({{15, 60, 600}, {0, 1000}, {0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_AfterSerial)
    ->ArgNames({"serial_us", "workers"})
    ->ArgsProduct({{0, 30, 100, 400}, {0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Schedule)
    ->ArgNames({"entities", "workers"})
    ->ArgsProduct({{20, 200, 2000, 20000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_MAIN();
