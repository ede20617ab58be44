#pragma once
#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Units whose own weapon decides: stop or move, anew every frame.
struct SelfCheckForMovementNecessityJob {
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    const eng::PhysicsWorld* physicsWorld = nullptr;

    void Execute(TargetMovementComponent& targetMovement, const WeaponComponent& attackComponent,
                 const eng::LocalToWorld& transform);
};
