#pragma once
#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Units whose own weapon decides: stop or move, anew every frame. Two such units hidden from each
// other by a wreck, each going round it for the other, would circle it for ever: the one of the
// higher entity index waits while the other comes round.
struct SelfCheckForMovementNecessityJob {
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    const eng::PhysicsWorld* physicsWorld = nullptr;
    // The target's own weapon and agent, for the wait (read only; this job writes neither).
    eng::ComponentLookup<WeaponComponent> entitiesThatCanAttack;
    eng::ComponentLookup<eng::AgentBody> agents;

    void Execute(eng::Entity self, TargetMovementComponent& targetMovement, const WeaponComponent& attackComponent,
                 const eng::LocalToWorld& transform);

private:
    bool WaitsFor(eng::Entity self, const WeaponComponent& weapon, const eng::float3& position) const;
};
