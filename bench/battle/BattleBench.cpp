// Frame time of a whole battle frame (scene scripts, fixed steps with navigation and physics, every
// battle system, transforms) with N units a side, all within reach of the enemy from the start.
// Each iteration is one frame; the counters give the median and the 90th percentile over the
// measured frames, the time per unit, and how many other units stand within a weapon's reach of
// the average unit, so that cost can be compared with units x units within reach.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BattleCensus.h"
#include "BattleSession.h"
#include "Combat/DeadTag.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "GeneratedBattle.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/JobSystem.h"
#include "engine/transforms/Transforms.h"

namespace {

// Frames before measuring: the first targets are found and the first volley is in the air.
constexpr int WarmUpFrames = 30;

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
    eng::JobSystem::SetWorkerCount(0);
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
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        session.Frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    BattleCount left = BattleCensus(session.Entities()).Count();
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["us_per_unit"] = median * 1000.0 / (2.0 * unitsPerSide);
    state.counters["in_reach"] = withinReach;
    state.counters["living"] = double(left.living.empty() ? 0 : left.living[0].second) +
                               double(left.living.size() > 1 ? left.living[1].second : 0);
}

}  // namespace

// Four simulated seconds after the warm-up, at every size.
BENCHMARK(BattleFrame)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Iterations(240)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
