#pragma once
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/System/CombatSystem.h"
#include "Combat/WeaponComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "Movement/MovementTargetCandidates.h"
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
};
