#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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

// Adding then removing one component on each entity, one entity at a time: each change moves the
// entity to the other archetype (its values copied, the hole filled by its chunk's last entity).
void BM_AddRemoveComponent(benchmark::State& state) {
    EntityManager em;
    Archetype* archetype = em.GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()});
    std::vector<Entity> entities;
    for (int i = 0; i < Million; ++i) entities.push_back(em.CreateEntity(archetype));
    // One untimed round first: the timed ones then meet the steady state (the second archetype and
    // its edges made, its chunk blocks already faulted in), not a first round's page faults.
    for (Entity e : entities) em.AddComponent<Extra>(e);
    for (Entity e : entities) em.RemoveComponent<Extra>(e);
    for (auto _ : state) {
        for (Entity e : entities) em.AddComponent<Extra>(e);
        for (Entity e : entities) em.RemoveComponent<Extra>(e);
    }
    state.counters["ns/entity"] = benchmark::Counter(double(Million), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

// The same moves between two plain structure-of-arrays tables: per entity, its values appended to
// the other table and the hole filled by the last row, with a slot index kept per entity. The floor
// the archetype moves are measured against.
void BM_AddRemovePlainArrays(benchmark::State& state) {
    struct Table {
        std::vector<Position> positions;
        std::vector<Velocity> velocities;
        std::vector<Extra> extras;
        std::vector<int> owners;  // entity of each row
    };
    Table without, with;
    std::vector<int> slot(Million);
    for (int i = 0; i < Million; ++i) {
        without.positions.emplace_back();
        without.velocities.emplace_back();
        without.owners.push_back(i);
        slot[size_t(i)] = i;
    }
    for (Table* t : {&without, &with}) {
        t->positions.reserve(Million);
        t->velocities.reserve(Million);
        t->extras.reserve(Million);
        t->owners.reserve(Million);
    }
    auto move = [&](Table& from, Table& to, int entity, bool hasExtra) {
        size_t row = size_t(slot[size_t(entity)]);
        slot[size_t(entity)] = int(to.owners.size());
        to.positions.push_back(from.positions[row]);
        to.velocities.push_back(from.velocities[row]);
        if (!hasExtra) to.extras.emplace_back();
        to.owners.push_back(entity);
        size_t last = from.owners.size() - 1;
        from.positions[row] = from.positions[last];
        from.velocities[row] = from.velocities[last];
        if (hasExtra) from.extras[row] = from.extras[last];
        from.owners[row] = from.owners[last];
        slot[size_t(from.owners[row])] = int(row);
        from.positions.pop_back();
        from.velocities.pop_back();
        if (hasExtra) from.extras.pop_back();
        from.owners.pop_back();
    };
    // An untimed round first, as for the archetype moves: the reserved rows faulted in.
    for (int e = 0; e < Million; ++e) move(without, with, e, false);
    for (int e = 0; e < Million; ++e) move(with, without, e, true);
    for (auto _ : state) {
        for (int e = 0; e < Million; ++e) move(without, with, e, false);
        for (int e = 0; e < Million; ++e) move(with, without, e, true);
        benchmark::ClobberMemory();
    }
    state.counters["ns/entity"] = benchmark::Counter(double(Million), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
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

// What the battle plays back each frame: every firing weapon instantiates a shell, a muzzle effect
// and a sound and sets where each starts (one sort key per weapon, recorded by parallel jobs), and
// the shells of a few frames ago are destroyed. Only the playback is timed.
struct ShotPose {
    float m[16] = {};
};
struct ShotFlight {
    float speed = 0, range = 0, damage = 0, age = 0;
    Entity owner;
    Entity target;
};
struct ShotShape {
    float points[169] = {};  // about the size of an effect's drawn shapes
};
struct ShotSound {
    float volume = 1, pitch = 1;
};

void BM_PlaybackBattleShots(benchmark::State& state) {
    constexpr int Weapons = 500, FramesKept = 6;
    JobSystem::SetWorkerCount(0);
    EntityManager em;
    auto makeTemplate = [&](std::initializer_list<TypeIndex> types) {
        std::vector<TypeIndex> all(types);
        all.push_back(ComponentType<Prefab>::Index());
        Entity e = em.CreateEntity(std::span<const TypeIndex>(all));
        em.AddBuffer<LinkedEntityGroup>(e).Add(LinkedEntityGroup{{}, e});
        return e;
    };
    const Entity shell = makeTemplate({ComponentType<ShotPose>::Index(), ComponentType<ShotFlight>::Index()});
    const Entity effect = makeTemplate({ComponentType<ShotPose>::Index(), ComponentType<ShotShape>::Index()});
    const Entity sound = makeTemplate({ComponentType<ShotPose>::Index(), ComponentType<ShotSound>::Index()});
    // The rest of the world, so the entity records are spread as in a battle.
    Archetype* units = em.GetOrCreateArchetype({ComponentType<ShotPose>::Index(), ComponentType<Position>::Index()});
    for (int i = 0; i < 20'000; ++i) em.CreateEntity(units);
    std::vector<std::vector<Entity>> frames(FramesKept);
    auto shells = QueryBuilder().WithAll<ShotFlight>().Build(em);
    auto effects = QueryBuilder().WithAll<ShotShape>().Build(em);
    auto sounds = QueryBuilder().WithAll<ShotSound>().Build(em);
    int frame = 0;
    struct FireJob {
        EntityCommandBuffer::ParallelWriter ecb;
        Entity shell, effect, sound;
        const Entity* doomed;
        int doomedCount;
        float frame;
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Entity>& old = frames[size_t(frame % FramesKept)];
        EntityCommandBuffer ecb;
        FireJob job{ecb.AsParallelWriter(), shell, effect, sound, old.data(), int(old.size()), float(frame)};
        JobSystem::ParallelFor(Weapons, [&job](int w) {
            const ShotPose pose{{float(w)}};
            Entity s = job.ecb.Instantiate(w, job.shell);
            job.ecb.SetComponent(w, s, pose);
            job.ecb.SetComponent(w, s, ShotFlight{1, 2, 3, job.frame, {}, {}});
            job.ecb.SetComponent(w, job.ecb.Instantiate(w, job.effect), pose);
            job.ecb.SetComponent(w, job.ecb.Instantiate(w, job.sound), pose);
            if (w < job.doomedCount) job.ecb.DestroyEntity(w, job.doomed[w]);
        });
        state.ResumeTiming();
        ecb.Playback(em);
        state.PauseTiming();
        // Effects and sounds go on their own; the shells stay until their frame comes round.
        old.clear();
        const auto live = shells.ToEntityArray();
        const auto flights = shells.ToComponentDataArray<ShotFlight>();
        for (size_t i = 0; i < live.size(); ++i)
            if (flights[i].age == float(frame)) old.push_back(live[i]);
        for (Entity e : effects.ToEntityArray()) em.DestroyEntity(e);
        for (Entity e : sounds.ToEntityArray()) em.DestroyEntity(e);
        ++frame;
        state.ResumeTiming();
    }
    state.counters["ns/command"] = benchmark::Counter(double(Weapons * 8), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

// The recording side of the same frame, on every worker: instantiates and sets from a parallel job.
void BM_RecordShotsParallel(benchmark::State& state) {
    constexpr int Weapons = 3000;
    JobSystem::SetWorkerCount(0);
    EntityManager em;
    const Entity shell = em.CreateEntity<Prefab, ShotPose, ShotFlight>();
    for (auto _ : state) {
        EntityCommandBuffer ecb;
        auto writer = ecb.AsParallelWriter();
        JobSystem::ParallelFor(Weapons, [&writer, shell](int w) {
            const ShotPose pose{{float(w)}};
            for (int k = 0; k < 3; ++k) writer.SetComponent(w, writer.Instantiate(w, shell), pose);
        });
        benchmark::DoNotOptimize(ecb.IsEmpty());
    }
    state.counters["ns/command"] = benchmark::Counter(double(Weapons * 6), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(BM_UpdateSerial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdatePlainArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRemoveComponent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRemovePlainArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRemoveComponentByQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackInstantiateAndSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackBattleShots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordShotsParallel)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
