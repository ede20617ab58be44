#include "DamageSystem/DamageSystem.h"

#include <cmath>
#include <span>

#include "DamageSystem/DamageJob.h"
#include "Shells/ShellComponent.h"
#include "engine/ecs/ThreadPool.h"
#include "engine/physics/Physics.h"
#include "engine/transforms/TransformComponents.h"

void DamageSystem::OnCreate() {
    auto& em = GetEntityManager();
    shellQuery = eng::QueryBuilder().WithAllRW<ShellComponent>().WithAll<eng::LocalToWorld>().Build(em);
    entitiesWithHealth = eng::ComponentLookup<HealthComponent>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    armoredEntities = eng::ComponentLookup<ArmorComponent>(em);
    // Room on every worker for a few crowded blasts at once from the start.
    hitsByWorker.resize(size_t(eng::ThreadPool::MaxWorkers));
    for (std::vector<DamageJob::Hit>& hits : hitsByWorker) hits.reserve(1024);
    blastsByWorker.resize(size_t(eng::ThreadPool::MaxWorkers));
    for (DamageJob::Blast& blast : blastsByWorker) blast.bodies.reserve(256);
}

void DamageSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithHealth.Update(em);
    deadEntities.Update(em);
    armoredEntities.Update(em);

    // The lists keep their capacity from update to update; each execution writes its own slot.
    const size_t shells = size_t(shellQuery.CalculateEntityCount());
    if (hitsByShell.size() < shells) hitsByShell.resize(shells);
    if (impacts.size() < shells) impacts.resize(shells);
    for (std::vector<DamageJob::Hit>& hits : hitsByWorker) hits.clear();
    DamageJob job{&eng::GetPhysicsWorld(GetWorld()), entitiesWithHealth, deadEntities, armoredEntities,
                  &hitsByShell, hitsByWorker.data(), impacts.data(), blastsByWorker.data()};
    eng::ScheduleParallel(job, shellQuery);

    // Every hit of this update is taken, in sort-key order, so several hits on one victim add up
    // and the result does not depend on how the shells were spread over the workers.
    for (size_t k = 0; k < shells; ++k) {
        const DamageJob::HitRun& run = hitsByShell[k];
        const DamageJob::Hit* hits = hitsByWorker[size_t(run.worker)].data() + run.first;
        for (const DamageJob::Hit& hit : std::span<const DamageJob::Hit>(hits, run.count)) {
            const float next = hit.health->currentHealth - hit.amount;
            if (!std::isnan(next)) hit.health->currentHealth = next;
        }
    }
    // The shells' records and rows are asked for together first, so that the destroys do not each
    // wait on them in turn.
    for (size_t k = 0; k < shells; ++k)
        if (impacts[k].hit) __builtin_prefetch(em.GetComponentPtr<eng::LocalTransform>(impacts[k].shell));
    for (size_t k = 0; k < shells; ++k)
        if (impacts[k].hit) DamageJob::CarryOut(em, impacts[k]);
}
