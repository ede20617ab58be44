#pragma once
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/TargetMovementComponent.h"
#include "Movement/MovementTargetCandidates.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// A unit that does not stop heads for the nearest living entity of another owner.
struct SetMovementTargetJob {
    SpatialComponent spatial;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    // The frame's candidates, built from the fields above; without them the snapshot is walked
    // nearest first.
    const MovementTargetCandidates* candidates = nullptr;

    void Execute(TargetMovementComponent& targetMovement, const eng::LocalToWorld& transform,
                 const OwnerComponent& owner);

    // The first entity of the snapshot's nearest-first list that is alive, has an owner other
    // than `owner` and a world position; null when none is.
    eng::Entity FindByNearing(const eng::float3& position, CountryOwner owner) const;
};
