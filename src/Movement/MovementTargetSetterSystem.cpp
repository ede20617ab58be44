#include "Movement/MovementTargetSetterSystem.h"

#include <algorithm>

#include "Combat/SelftCheckForMovementTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/ChunkJob.h"
#include "engine/physics/Physics.h"

void MovementTargetSetterSystem::OnCreate() {
    auto& em = GetEntityManager();
    NotDeadQuery = eng::QueryBuilder()
                       .WithAllRW<TargetMovementComponent>()
                       .WithAll<eng::LocalToWorld, OwnerComponent>()
                       .WithNone<DeadTag>()
                       .Build(em);
    SelfCheckQuery = eng::QueryBuilder()
                         .WithAllRW<TargetMovementComponent>()
                         .WithAll<eng::LocalToWorld, WeaponComponent, SelftCheckForMovementTag>()
                         .WithNone<DeadTag>()
                         .Build(em);
    MovingQuery = eng::QueryBuilder()
                      .WithAllRW<TargetMovementComponent>()
                      .WithAll<eng::LocalToWorld>()
                      .WithNone<DeadTag>()
                      .Build(em);
    MultiCheckQuery = eng::QueryBuilder()
                          .WithAllRW<TargetMovementComponent>()
                          .WithAll<eng::LocalToWorld>()
                          .WithNone<DeadTag, SelftCheckForMovementTag>()
                          .Build(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalToWorld>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    entitiesWithOwners = eng::ComponentLookup<OwnerComponent>(em);
    entitiesThatCanAttack = eng::ComponentLookup<WeaponComponent>(em);
    childrenBuffer = eng::BufferLookup<eng::Child>(em);
    agents = eng::ComponentLookup<eng::AgentBody>(em);
    spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
}

void MovementTargetSetterSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithPositions.Update(em);
    deadEntities.Update(em);
    entitiesWithOwners.Update(em);
    entitiesThatCanAttack.Update(em);
    childrenBuffer.Update(em);

    SpatialComponent spatial = spatialQuery.HasSingleton() ? spatialQuery.GetSingleton<SpatialComponent>()
                                                           : SpatialComponent{};
    const eng::PhysicsWorld& physicsWorld = eng::GetPhysicsWorld(GetWorld());

    agents.Update(em);
    SelfCheckForMovementNecessityJob selfCheck{entitiesWithPositions, deadEntities, &physicsWorld, entitiesThatCanAttack,
                                               agents};
    MultiWeaponCheckForMovementNecessityJob multiCheck{childrenBuffer, entitiesWithPositions, deadEntities,
                                                       entitiesThatCanAttack, &physicsWorld};
    SetMovementTargetJob setTarget{spatial, entitiesWithPositions, deadEntities, entitiesWithOwners, &candidates};
    CheckThenSet(spatial, selfCheck, multiCheck, setTarget);
}

void MovementTargetSetterSystem::CheckThenSet(const SpatialComponent& spatial, SelfCheckForMovementNecessityJob& selfCheck,
                                              MultiWeaponCheckForMovementNecessityJob& multiCheck,
                                              SetMovementTargetJob& setTarget) {
    // Each step writes only the unit's own decision and reads only other entities' state besides
    // it. The checks and the gathering of the candidates read nothing the others write, so they
    // share one loop; a batch's destinations need both, so they wait in it for the candidates.
    batches.clear();
    const int total = MovingQuery.CalculateEntityCount();
    // Small batches: a unit with a target in reach casts a ray, one without costs next to
    // nothing, and the loop waits for its slowest batch.
    const int batch = std::max(16, total / (eng::JobSystem::WorkerCount() * 16));
    // At most a batch per chunk the pool holds besides the even split (under twice 16 a worker,
    // whatever the count): room for that, so a battle spreading over more chunks grows nothing.
    const size_t most =
        size_t(GetEntityManager().GetChunkPool().BlockCount()) + size_t(32 * eng::JobSystem::WorkerCount()) + 1;
    if (batches.capacity() < most) batches.reserve(most);
    MovingQuery.ForEachChunk([&](eng::Chunk& chunk, int) {
        const eng::Archetype& a = *chunk.archetype;
        const Steps steps{SelfCheckQuery.Matches(a), MultiCheckQuery.Matches(a), NotDeadQuery.Matches(a)};
        if (!steps.self && !steps.multi && !steps.set) return;
        for (int begin = 0; begin < chunk.count; begin += batch)
            batches.push_back({&chunk, steps, begin, std::min(chunk.count, begin + batch)});
    });
    // The gather blocks sit in evenly spread places, so that each worker's share of the loop
    // starts with one: the candidates are then put together early, beside the checks. One
    // worker takes them all first, while what they gathered is still in its cache.
    const int gatherBlocks = candidates.BeginBuild(spatial, GetEntityManager());
    const int tasks = gatherBlocks + int(batches.size());
    const int workers = eng::JobSystem::WorkerCount();
    const int spread = workers > 1 ? std::max(gatherBlocks, std::min(workers, tasks)) : tasks;  // <= tasks
    if (taskOf.capacity() < most + size_t(gatherBlocks)) taskOf.reserve(2 * (most + size_t(gatherBlocks)));
    taskOf.assign(size_t(tasks), 0);
    for (int g = 0; g < gatherBlocks; ++g) taskOf[size_t(int64_t(g) * tasks / spread)] = -1 - g;
    for (int k = 0, b = 0; k < tasks; ++k)
        if (taskOf[size_t(k)] >= 0) taskOf[size_t(k)] = b++;
    // Each batch's destinations follow its checks in the same loop once the candidates are ready.
    // A batch checked before that is left for the sweep: whoever sees the candidates ready at the
    // end of a piece of work sweeps the batches in order and sets those checked and not yet set.
    // (The batch's mark and the ready flag are sequentially consistent: a batch that marks itself
    // checked and then finds the candidates not ready is sure to be met by a sweep.)
    if (batchState.capacity() < most) batchState.reserve(most);  // the batches' bound, as above
    batchState.assign(batches.size(), Unchecked);
    sweep.store(0, std::memory_order_relaxed);
    struct Pass {
        const UnitBatch* batches;
        const int* taskOf;
        int32_t* state;
        std::atomic<int32_t>* sweep;
        int32_t batchCount;
        MovementTargetCandidates* candidates;
        SelfCheckForMovementNecessityJob* selfCheck;
        MultiWeaponCheckForMovementNecessityJob* multiCheck;
        SetMovementTargetJob* setTarget;
    } pass{batches.data(), taskOf.data(), batchState.data(), &sweep, int32_t(batches.size()),
           &candidates, &selfCheck, &multiCheck, &setTarget};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing
    auto columns = [](const UnitBatch& b, auto each) {
        eng::Chunk& chunk = *b.chunk;
        const eng::Archetype& a = *chunk.archetype;
        auto column = [&]<class T>(T*) {
            const int c = a.ColumnOf(eng::ComponentType<T>::Index());
            return c < 0 ? nullptr : reinterpret_cast<T*>(chunk.Column(c));
        };
        each(chunk.Entities(), column(static_cast<TargetMovementComponent*>(nullptr)),
             column(static_cast<eng::LocalToWorld*>(nullptr)), column(static_cast<WeaponComponent*>(nullptr)),
             column(static_cast<OwnerComponent*>(nullptr)));
    };
    // Sets batch k's destinations if it is checked and nobody has claimed it yet.
    auto claimAndSet = [p, columns](int32_t k) {
        int32_t checked = Checked;
        if (!std::atomic_ref<int32_t>(p->state[k]).compare_exchange_strong(checked, Set, std::memory_order_acq_rel))
            return;
        const UnitBatch& b = p->batches[k];
        if (!b.steps.set) return;
        columns(b, [&](const eng::Entity*, TargetMovementComponent* movements, const eng::LocalToWorld* transforms,
                       const WeaponComponent*, const OwnerComponent* owners) {
            for (int i = b.begin; i < b.end; ++i) p->setTarget->Execute(movements[i], transforms[i], owners[i]);
        });
    };
    auto sweepIfReady = [p, claimAndSet] {
        if (!p->candidates->Ready()) return;
        while (p->sweep->load(std::memory_order_relaxed) < p->batchCount) {
            const int32_t k = p->sweep->fetch_add(1, std::memory_order_relaxed);
            if (k >= p->batchCount) break;
            claimAndSet(k);
        }
    };
    eng::JobSystem::ParallelFor(tasks, [p, columns, claimAndSet, sweepIfReady](int k) {
        if (p->taskOf[k] < 0) {
            p->candidates->GatherBlock(-1 - p->taskOf[k]);
            sweepIfReady();
            return;
        }
        p->candidates->Help();
        const int32_t batch = p->taskOf[k];
        const UnitBatch& b = p->batches[batch];
        if (b.steps.self || b.steps.multi) {
            // A unit's children sit in its own chunk: no look-up of the unit.
            eng::BufferHeader* children = b.steps.multi ? eng::ChunkBuffers<eng::Child>(*b.chunk) : nullptr;
            columns(b, [&](const eng::Entity* entities, TargetMovementComponent* movements, const eng::LocalToWorld* transforms,
                           const WeaponComponent* weapons, const OwnerComponent*) {
                // The children's lists live outside the chunk: asked for a few units ahead.
                constexpr int Ahead = 8;
                if (children)
                    for (int i = b.begin; i < std::min(b.end, b.begin + Ahead); ++i) __builtin_prefetch(children[i].data);
                for (int i = b.begin; i < b.end; ++i) {
                    if (b.steps.self) p->selfCheck->Execute(entities[i], movements[i], weapons[i], transforms[i]);
                    if (children) {
                        if (i + Ahead < b.end) __builtin_prefetch(children[i + Ahead].data);
                        p->multiCheck->Execute(eng::DynamicBuffer<eng::Child>(&children[i]), movements[i], transforms[i]);
                    }
                }
            });
        }
        std::atomic_ref<int32_t>(p->state[batch]).store(Checked, std::memory_order_seq_cst);
        if (p->candidates->Ready()) claimAndSet(batch);
        sweepIfReady();
    });
}
