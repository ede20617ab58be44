#pragma once
#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Units whose weapons sit on child entities (vehicles): the first primary weapon child decides,
// measured from the hull; without one the last decision stands.
struct MultiWeaponCheckForMovementNecessityJob {
    eng::BufferLookup<eng::Child> children;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<WeaponComponent> entitiesThatCanAttack;
    const eng::PhysicsWorld* physicsWorld = nullptr;

    void Execute(eng::Entity entity, TargetMovementComponent& targetMovement, const eng::LocalToWorld& transform);
    // The same with the unit's children already at hand (read from its chunk).
    void Execute(const eng::DynamicBuffer<eng::Child>& childList, TargetMovementComponent& targetMovement,
                 const eng::LocalToWorld& transform);
};
