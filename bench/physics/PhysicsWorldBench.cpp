// Physics queries at battle scale. Budgets: each batch of 10,000 ray casts or sphere overlaps at most
// 2 ms on one core; Build of 10,000 bodies at most 1 ms.
// PHYSICS_CELL=<edge> in the environment overrides the automatic grid cell for the query benchmarks,
// for tuning. Timings swing with whatever else the machine runs; instruction counts do not:
//   valgrind --tool=callgrind --toggle-collect='eng::PhysicsWorld::CastRay(*'
//     bench_physics --benchmark_filter='BM_CastRay10k/5$' --benchmark_min_time=0
// (one command) runs one batch and counts only the queries (OverlapSphere(* and Build(* likewise).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/math/Random.h"
#include "engine/ecs/JobSystem.h"
#include "engine/physics/PhysicsWorld.h"

using namespace eng;

namespace {

constexpr float kField = 200.0f;

// Mostly infantry, then vehicles (hull, turret and barrel), guns and a few buildings, plus the
// ground. buildingShare: the share of bodies that are buildings.
// together: the bodies go in through AddBodies, as the battle's rebuild adds them (each placing
// batch keeps room for its bodies' most shapes), not one by one; field: the side of the square.
void FillBattlefield(PhysicsWorld& world, int bodies, uint32_t seed, float buildingShare = 0.05f,
                     bool together = false, float field = kField) {
    Random r = Random::CreateFromIndex(seed);
    std::vector<float4x4> matrices;
    std::vector<PhysicsCollider> colliders;
    matrices.reserve(size_t(bodies) + 1);
    colliders.reserve(size_t(bodies) + 1);
    auto add = [&](const float4x4& m, const PhysicsCollider& c) {
        if (!together) world.AddBody(Entity{int32_t(matrices.size()) + 1, 1}, m, c);
        matrices.push_back(m);
        colliders.push_back(c);
    };
    add(math::trs(float3(field * 0.5f, -0.5f, field * 0.5f), math::identity()),
        PhysicsCollider::Single(ColliderShape::Box(float3(0), float3(field * 0.5f, 0.5f, field * 0.5f))));
    for (int i = 0; i < bodies; ++i) {
        float3 p(r.NextFloat(0, field), 0, r.NextFloat(0, field));
        float4x4 m = math::trs(p, math::rotateY(r.NextFloat(0, 2 * math::PI)));
        PhysicsCollider c;
        float kind = r.NextFloat();
        int type = kind < buildingShare ? 3 : kind < buildingShare + 0.15f ? 2 : kind < buildingShare + 0.35f ? 1 : 0;
        switch (type) {
        case 0:
            c.Add(ColliderShape::Capsule(float3(0, 0.9f, 0), 0.35f, 1.8f));
            break;
        case 1:
            c.Add(ColliderShape::Box(float3(0, 0.75f, 0), float3(1.5f, 0.75f, 3)));
            c.Add(ColliderShape::Sphere(float3(0, 1.8f, 0), 0.9f));
            c.Add(ColliderShape::CapsuleAlongAxis(float3(0, 1.8f, 2.2f), 0.12f, 2.5f, 2));
            break;
        case 2:
            c.Add(ColliderShape::Box(float3(0, 0.6f, 0), float3(0.8f, 0.6f, 1.2f), math::rotateX(0.1f)));
            c.Add(ColliderShape::Sphere(float3(0, 0.5f, -1.2f), 0.5f));
            break;
        default:
            c.Add(ColliderShape::Box(float3(0, 2, 0), float3(r.NextFloat(2, 5), 2, r.NextFloat(2, 5))));
            break;
        }
        add(m, c);
    }
    if (!together) return;
    std::vector<PhysicsWorld::BodySource> sources;
    for (size_t i = 0; i < matrices.size(); ++i) sources.push_back({Entity{int32_t(i) + 1, 1}, &matrices[i], &colliders[i]});
    world.AddBodies(sources.data(), int32_t(sources.size()));
}

std::vector<RaycastInput> MakeRays(int count, float length, float field = kField) {
    Random r = Random::CreateFromIndex(7);
    std::vector<RaycastInput> rays(static_cast<size_t>(count));
    for (RaycastInput& ray : rays) {
        ray.Start = float3(r.NextFloat(0, field), r.NextFloat(0.5f, 2.5f), r.NextFloat(0, field));
        float a = r.NextFloat(0, 2 * math::PI);
        float3 dir = math::normalize(float3(std::sin(a), r.NextFloat(-0.1f, 0.1f), std::cos(a)));
        ray.End = ray.Start + dir * length;
    }
    return rays;
}

std::vector<float3> MakeCentres(int count) {
    Random r = Random::CreateFromIndex(8);
    std::vector<float3> centres(static_cast<size_t>(count));
    for (float3& c : centres) c = float3(r.NextFloat(0, kField), 1, r.NextFloat(0, kField));
    return centres;
}

void BM_CastRay10k(benchmark::State& state) {
    PhysicsWorld world;
    FillBattlefield(world, 2000, 1, float(state.range(0)) / 100.0f);
    if (const char* cell = std::getenv("PHYSICS_CELL")) world.SetCellSize(float(std::atof(cell)));
    world.Build();
    state.counters["cell"] = world.CellSize();
    std::vector<RaycastInput> rays = MakeRays(10000, 30);
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (const RaycastInput& ray : rays) hits += world.CastRay(ray, hit);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
// Argument: buildings per hundred bodies (5 is a battle; 25 is a town, for comparison).
BENCHMARK(BM_CastRay10k)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);

// One step's rays at 5,000 a side: 5,600 rays among 11,000 bodies added as the rebuild adds them.
// Between steps the battle's other systems push the physics world out of the caches, so each batch
// here starts cold (Arg 1) unless asked warm (Arg 0).
void BM_CastRayBattle(benchmark::State& state) {
    constexpr float Field = 500.0f;
    PhysicsWorld world;
    FillBattlefield(world, 11000, 4, 0.02f, true, Field);
    world.Build();
    std::vector<RaycastInput> rays = MakeRays(5600, 25, Field);
    std::vector<char> scrub(size_t(64) << 20);
    int hits = 0;
    for (auto _ : state) {
        if (state.range(0) != 0) {
            state.PauseTiming();
            for (size_t i = 0; i < scrub.size(); i += 64) scrub[i] = char(scrub[i] + 1);
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        RaycastHit hit;
        for (const RaycastInput& ray : rays) hits += world.CastRay(ray, hit);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits/batch"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_CastRayBattle)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere10k(benchmark::State& state) {
    PhysicsWorld world;
    FillBattlefield(world, 2000, 1, float(state.range(0)) / 100.0f);
    if (const char* cell = std::getenv("PHYSICS_CELL")) world.SetCellSize(float(std::atof(cell)));
    world.Build();
    state.counters["cell"] = world.CellSize();
    std::vector<float3> centres = MakeCentres(10000);
    std::vector<OverlapHit> out;
    size_t found = 0;
    for (auto _ : state) {
        for (const float3& c : centres) {
            world.OverlapSphere(c, 3, out);
            found += out.size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits/batch"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_OverlapSphere10k)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_Build10k(benchmark::State& state) {
    PhysicsWorld world;
    FillBattlefield(world, 10000, 2);
    for (auto _ : state) {
        world.Build();
        benchmark::ClobberMemory();
    }
    state.counters["cell"] = world.CellSize();
}
BENCHMARK(BM_Build10k)->Unit(benchmark::kMillisecond);

// The whole per-step rebuild: clear, add every body, build.
void BM_Rebuild10k(benchmark::State& state) {
    PhysicsWorld source;
    FillBattlefield(source, 10000, 2);
    Random r = Random::CreateFromIndex(3);
    std::vector<float4x4> matrices(10000);
    for (float4x4& m : matrices)
        m = math::trs(float3(r.NextFloat(0, kField), 0, r.NextFloat(0, kField)), math::rotateY(r.NextFloat(0, 6.28f)));
    PhysicsCollider tank;
    tank.Add(ColliderShape::Box(float3(0, 0.75f, 0), float3(1.5f, 0.75f, 3)));
    tank.Add(ColliderShape::Sphere(float3(0, 1.8f, 0), 0.9f));
    PhysicsWorld world;
    for (auto _ : state) {
        world.Clear();
        for (int i = 0; i < 10000; ++i) world.AddBody(Entity{i + 1, 1}, matrices[size_t(i)], tank);
        world.Build();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Rebuild10k)->Unit(benchmark::kMillisecond);

// The rebuild as the battle runs it each step: bodies read in runs of a chunk's size, on every
// worker (and on one: Arg 1), with the cell edge of the step before.
void BM_RebuildRuns(benchmark::State& state) {
    constexpr int Bodies = 6000, RunLength = 40;
    PhysicsWorld source;
    FillBattlefield(source, Bodies, 2, 0.0f);
    std::vector<Entity> entities;
    std::vector<float4x4> matrices;
    std::vector<PhysicsCollider> colliders;
    Random r = Random::CreateFromIndex(5);
    for (int i = 0; i < Bodies; ++i) {
        entities.push_back(Entity{i + 1, 1});
        matrices.push_back(math::trs(float3(r.NextFloat(0, kField), 0, r.NextFloat(0, kField)), math::rotateY(r.NextFloat(0, 6.28f))));
        PhysicsCollider c;
        if (i % 5 == 0) {
            c.Add(ColliderShape::Box(float3(0, 0.75f, 0), float3(1.5f, 0.75f, 3)));
            c.Add(ColliderShape::Sphere(float3(0, 1.8f, 0), 0.9f));
        } else {
            c.Add(ColliderShape::Capsule(float3(0, 0.9f, 0), 0.35f, 1.8f));
        }
        colliders.push_back(c);
    }
    std::vector<PhysicsWorld::BodyRun> runs;
    for (int first = 0; first < Bodies; first += RunLength)
        runs.push_back({entities.data() + first, matrices.data() + first, colliders.data() + first,
                        std::min(RunLength, Bodies - first)});
    const int workers = JobSystem::WorkerCount();
    JobSystem::SetWorkerCount(int(state.range(0)));
    PhysicsWorld world;
    for (auto _ : state) {
        world.Clear();
        world.AddBodyRuns(runs.data(), int32_t(runs.size()));
        world.Build();
        benchmark::ClobberMemory();
    }
    JobSystem::SetWorkerCount(workers);
}
BENCHMARK(BM_RebuildRuns)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// For scale: the same rays and spheres without the grid (1,000 of each).
void BM_CastRayBruteForce1k(benchmark::State& state) {
    PhysicsWorld world;
    FillBattlefield(world, 2000, 1);
    world.Build();
    std::vector<RaycastInput> rays = MakeRays(1000, 30);
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (const RaycastInput& ray : rays) hits += world.CastRayBruteForce(ray, hit);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CastRayBruteForce1k)->Unit(benchmark::kMillisecond);

void BM_OverlapSphereBruteForce1k(benchmark::State& state) {
    PhysicsWorld world;
    FillBattlefield(world, 2000, 1);
    world.Build();
    std::vector<float3> centres = MakeCentres(1000);
    std::vector<OverlapHit> out;
    size_t found = 0;
    for (auto _ : state) {
        for (const float3& c : centres) {
            world.OverlapSphereBruteForce(c, 3, out);
            found += out.size();
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_OverlapSphereBruteForce1k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
