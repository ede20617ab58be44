// Frame time of a whole battle frame (scene scripts, fixed steps with navigation and physics, every
// battle system, transforms) with N units a side, all within reach of the enemy from the start, on
// one worker and on all of them. Each iteration is one frame; the counters give the median and the
// 90th percentile over the measured frames, the time per unit, how many other units stand within
// a weapon's reach of the average unit (so that cost can be compared with units x units within
// reach), and the heap allocations per frame. A table at the end sets the 1-worker and the
// all-worker medians and fastest frames side by side, with the allocations a frame.
//   bench_battle                        100, 500, 1,000, 5,000 and 10,000 a side
//   bench_battle --units-per-side=N     only N a side
//   bench_battle --frames=N             N measured frames after the warm-up instead of 240 (the
//                                       allocations of a longer battle, frames 30 to 30 + N)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BattleCensus.h"
#include "BattleSession.h"
#include "Combat/DeadTag.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "GeneratedBattle.h"
#include "HeapCount.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/JobSystem.h"
#include "engine/transforms/Transforms.h"


namespace {

// Frames before measuring: the first targets are found and the first volley is in the air.
constexpr int WarmUpFrames = 30;

// units a side -> workers (0: all) -> the frames' figures, for the closing table.
struct Figures {
    double median = 0, min = 0, allocations = 0;
};
std::map<int, std::map<int, Figures>> figures;

// Mean number of spatial objects within the reach of each living weapon.
double MeanWithinReach(BattleSession& session) {
    eng::EntityManager& em = session.Entities();
    eng::EntityQuery spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
    if (!spatialQuery.HasSingleton()) return 0;
    const SpatialComponent spatial = spatialQuery.GetSingleton<SpatialComponent>();
    eng::EntityQuery weapons =
        eng::QueryBuilder().WithAll<WeaponComponent, eng::LocalToWorld>().WithNone<DeadTag>().Build(em);
    std::vector<WeaponComponent> w = weapons.ToComponentDataArray<WeaponComponent>();
    std::vector<eng::LocalToWorld> at = weapons.ToComponentDataArray<eng::LocalToWorld>();
    if (w.empty()) return 0;
    double total = 0;
    for (size_t i = 0; i < w.size(); ++i)
        spatial.ForEachWithin(at[i].Position(), w[i].attackDistance, [&](int32_t, float) { total += 1; });
    return total / double(w.size());
}

void BattleFrame(benchmark::State& state) {
    const int unitsPerSide = int(state.range(0));
    const int workers = int(state.range(1));
    eng::JobSystem::SetWorkerCount(workers);
    BattleSession session(BATTLE_CONTENT_DIR);
    if (!session.LoadContent().empty()) {
        state.SkipWithError("the content has errors; run the battle runner to see them");
        return;
    }
    GeneratedBattle generated;
    generated.unitsPerSide = unitsPerSide;
    std::string error;
    std::unique_ptr<eng::Scene> scene = generated.Build(session.Content(), error);
    if (!scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    session.LoadScene(std::move(scene));
    session.StartBattle();
    for (int i = 0; i < WarmUpFrames; ++i) session.Frame();
    const double withinReach = MeanWithinReach(session);

    std::vector<double> ms;
    ms.reserve(size_t(state.max_iterations));
    uint64_t allocated = 0;
    for (auto _ : state) {
        const uint64_t before = HeapCount::Allocations();
        auto start = std::chrono::steady_clock::now();
        session.Frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        allocated += HeapCount::Allocations() - before;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    BattleCount left = BattleCensus(session.Entities()).Count();
    state.counters["workers"] = eng::JobSystem::WorkerCount();
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = ms.front();
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["us_per_unit"] = median * 1000.0 / (2.0 * unitsPerSide);
    state.counters["in_reach"] = withinReach;
    state.counters["allocs_per_frame"] = double(allocated) / double(ms.size());
    state.counters["living"] = double(left.living.empty() ? 0 : left.living[0].second) +
                               double(left.living.size() > 1 ? left.living[1].second : 0);
    figures[unitsPerSide][workers] = {median, ms.front(), double(allocated) / double(ms.size())};
    eng::JobSystem::SetWorkerCount(0);
}

// Takes `flag`N (a positive count) out of the arguments; 0 when absent.
int TakeCountOption(int& argc, char** argv, std::string_view flag) {
    int count = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.substr(0, flag.size()) == flag) {
            count = std::atoi(argv[i] + flag.size());
            if (count <= 0) {
                std::fprintf(stderr, "%.*s needs a positive number, not \"%s\"\n", int(flag.size() - 1), flag.data(),
                             argv[i] + flag.size());
                std::exit(2);
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const int only = TakeCountOption(argc, argv, "--units-per-side=");
    const int frames = TakeCountOption(argc, argv, "--frames=");
    std::vector<int> sizes = only > 0 ? std::vector<int>{only} : std::vector<int>{100, 500, 1000, 5000, 10000};
    // Four simulated seconds after the warm-up (or --frames=N), at every size, on one worker and on all.
    auto* bench = benchmark::RegisterBenchmark("BattleFrame", BattleFrame);
    for (int size : sizes)
        for (int workers : {1, 0}) bench->Args({size, workers});
    bench->ArgNames({"units", "workers"})->Iterations(frames > 0 ? frames : 240)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!figures.empty()) {
        // Medians, with the fastest frame after the slash; allocations are per frame, all workers.
        std::printf("\nunits a side | 1 worker (ms)   | all workers (ms) | speed-up | allocations\n");
        for (const auto& [size, byWorkers] : figures) {
            auto one = byWorkers.find(1), all = byWorkers.find(0);
            const Figures f1 = one == byWorkers.end() ? Figures{} : one->second;
            const Figures fa = all == byWorkers.end() ? Figures{} : all->second;
            std::printf("%12d | %6.2f / %6.2f | %6.2f / %7.2f | %7.1fx | %11.0f\n", size, f1.median, f1.min, fa.median,
                        fa.min, f1.median > 0 && fa.median > 0 ? f1.median / fa.median : 0.0,
                        all == byWorkers.end() ? f1.allocations : fa.allocations);
        }
    }
    return 0;
}
