#pragma once
#include <vector>

#include "Combat/ArmorComponent.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "DamageSystem/DamageJob.h"
#include "Gameplay/StateSystemGroups.h"
#include "Shells/ShellSystem.h"
#include "engine/ecs/Ecs.h"

// Tests every shell's last segment against the physics world and deals its damage, in every game
// state. Runs before the battle group, so that a new shell has its world position when first seen.
class DamageSystem : public eng::SystemBase {
public:
    using UpdateAfter = eng::TypeList<ShellSystem, PreparationStateSystemGroup>;
    using UpdateBefore = eng::TypeList<PlayingStateSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery shellQuery;
    eng::ComponentLookup<HealthComponent> entitiesWithHealth;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<ArmorComponent> armoredEntities;
    // Per shell of the query, where its hits of this update lie; per worker, the hits (see DamageJob).
    std::vector<DamageJob::HitRun> hitsByShell;
    std::vector<std::vector<DamageJob::Hit>> hitsByWorker;
    std::vector<DamageJob::Blast> blastsByWorker;  // per worker, the bodies a blast reaches
    std::vector<DamageJob::Impact> impacts;  // per shell of the query, kept for its capacity
};
