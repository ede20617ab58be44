#include "DamageSystem/DamageSystem.h"

#include <cmath>

#include "DamageSystem/DamageJob.h"
#include "Shells/ShellComponent.h"
#include "engine/physics/Physics.h"
#include "engine/transforms/TransformComponents.h"

void DamageSystem::OnCreate() {
    auto& em = GetEntityManager();
    shellQuery = eng::QueryBuilder().WithAllRW<ShellComponent>().WithAll<eng::LocalToWorld>().Build(em);
    entitiesWithHealth = eng::ComponentLookup<HealthComponent>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    armoredEntities = eng::ComponentLookup<ArmorComponent>(em);
}

void DamageSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithHealth.Update(em);
    deadEntities.Update(em);
    armoredEntities.Update(em);

    // Slots keep their capacity from update to update; each execution empties its own. New slots
    // get room for a few hits at once, so a slot's first hit does not allocate mid-battle.
    const size_t shells = size_t(shellQuery.CalculateEntityCount());
    for (size_t k = hitsByShell.size(); k < shells; ++k) hitsByShell.emplace_back().reserve(4);
    if (impacts.size() < shells) impacts.resize(shells);
    DamageJob job{&eng::GetPhysicsWorld(GetWorld()), entitiesWithHealth, deadEntities, armoredEntities, &hitsByShell,
                  impacts.data()};
    eng::ScheduleParallel(job, shellQuery);

    // Every hit of this update is taken, in sort-key order, so several hits on one victim add up
    // and the result does not depend on how the shells were spread over the workers.
    for (size_t k = 0; k < shells; ++k)
        for (const DamageJob::Hit& hit : hitsByShell[k]) {
            HealthComponent* health = em.GetComponentPtr<HealthComponent>(hit.victim);
            const float next = health->currentHealth - hit.amount;
            if (!std::isnan(next)) health->currentHealth = next;
        }
    for (size_t k = 0; k < shells; ++k)
        if (impacts[k].hit) DamageJob::CarryOut(em, impacts[k]);
}
