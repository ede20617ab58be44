#pragma once
#include <atomic>
#include <vector>

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/System/CombatSystem.h"
#include "Combat/WeaponComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "Movement/MovementTargetCandidates.h"
#include "Movement/MultiWeaponCheckForMovementNecessityJob.h"
#include "Movement/SelfCheckForMovementNecessityJob.h"
#include "Movement/SetMovementTargetJob.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentBody.h"
#include "engine/transforms/TransformComponents.h"

// Each living unit that can move decides whether to hold and fight or to drive on, and where to,
// after this frame's targeting.
class MovementTargetSetterSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;
    using UpdateAfter = eng::TypeList<CombatSystem>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    void CheckThenSet(const SpatialComponent& spatial, SelfCheckForMovementNecessityJob& selfCheck, MultiWeaponCheckForMovementNecessityJob& multiCheck,
                      SetMovementTargetJob& setTarget);

    eng::EntityQuery MovingQuery;  // every living unit that any of the three steps may visit
    eng::EntityQuery NotDeadQuery;
    eng::EntityQuery SelfCheckQuery;
    eng::EntityQuery MultiCheckQuery;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::ComponentLookup<WeaponComponent> entitiesThatCanAttack;
    eng::BufferLookup<eng::Child> childrenBuffer;
    eng::ComponentLookup<eng::AgentBody> agents;

    eng::EntityQuery spatialQuery;
    MovementTargetCandidates candidates;
    // The units cut into batches for the workers, with the steps each chunk takes; kept between
    // frames for its capacity.
    struct Steps {
        bool self, multi, set;
    };
    struct UnitBatch {
        eng::Chunk* chunk;
        Steps steps;
        int begin, end;
    };
    std::vector<UnitBatch> batches;
    // What each index of the loop does: a unit batch (>= 0) or gather block -1 - value.
    std::vector<int> taskOf;
    // Per unit batch, how far it has come (read and written through atomic_ref).
    enum : int32_t { Unchecked, Checked, Set };
    std::vector<int32_t> batchState;
    alignas(64) std::atomic<int32_t> sweep{0};  // the next batch the sweep looks at
};
