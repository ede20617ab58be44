#pragma once
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Per weapon: keep a live target within reach, else take the nearest enemy within reach,
// preferring the weapon's preferred unit kind.
struct FindEnemyTargetJob {
    SpatialComponent spatial;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::ComponentLookup<UnitComponent> unitEntities;

    void Execute(const eng::LocalToWorld& transform, const OwnerComponent& owner, WeaponComponent& weapon);

    // The choice from a sphere query's candidate list, in list order (the reference behaviour).
    eng::Entity ChooseFrom(const EntityWithDistanceArray& candidates, const OwnerComponent& owner,
                           const WeaponComponent& weapon) const;
    // The same choice through the snapshot's grid, without building the list.
    eng::Entity ChooseNearby(const eng::float3& position, const OwnerComponent& owner,
                             const WeaponComponent& weapon) const;
    // True when the target stays: alive and strictly within reach.
    bool Keeps(const eng::float3& position, const WeaponComponent& weapon) const;

private:
    bool IsLiveEnemy(eng::Entity e, const OwnerComponent& owner) const;
    bool IsPreferred(eng::Entity e, const WeaponComponent& weapon) const;
};
