#pragma once
#include "Combat/DeadTag.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Whether a unit holds its ground to fight with a weapon, measured from an origin along a forward
// direction (the unit's own, also when the weapon sits on a turret). Shared by both checks.
struct MovementStopTest {
    // Inside this distance of the aim point a unit stops without looking for a line of sight.
    static constexpr float CloseRange = 3.0f;

    // True: stop. False: move (no living target, out of reach, or the line from the muzzle meets
    // something other than the target first).
    static bool ShouldStop(const WeaponComponent& weapon, const eng::float3& origin, const eng::float3& forward,
                           const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
                           const eng::ComponentLookup<DeadTag>& deadEntities, const eng::PhysicsWorld* physicsWorld);
};
