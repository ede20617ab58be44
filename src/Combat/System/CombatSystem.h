#pragma once
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "Spatial System/SpatialSystem.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Every living weapon fires at its current target if it may, then keeps or picks a target.
class CombatSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;
    using UpdateAfter = eng::TypeList<SpatialSystem>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery AttackJobQuery;
    eng::EntityQuery FindTargetQuery;
    eng::EntityQuery spatialQuery;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::ComponentLookup<UnitComponent> unitEntities;
};
