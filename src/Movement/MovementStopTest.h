#pragma once
#include "Combat/DeadTag.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Whether a unit holds its ground to fight with a weapon, measured from an origin along a forward
// direction (the unit's own, also when the weapon sits on a turret). Shared by both checks.
// A unit that turns its whole body to fight (infantry, self-propelled guns) is measured from the
// muzzle as it will stand once turned to the target: measured from where it faces now, the line
// would come and go as it turns, and the unit would stop and move by turns without ever firing.
struct MovementStopTest {
    // Inside this distance of the aim point a unit stops without looking for a line of sight.
    static constexpr float CloseRange = 3.0f;

    enum class Muzzle { AsFacing, TurnedToTarget };

    // True: stop. False: move (no living target, out of reach, beyond the close range the weapon
    // held fire this frame on a wreck or a friend in its line, or the line from the muzzle meets
    // something other than the target first).
    static bool ShouldStop(const WeaponComponent& weapon, const eng::float3& origin, const eng::float3& forward,
                           const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
                           const eng::ComponentLookup<DeadTag>& deadEntities, const eng::PhysicsWorld* physicsWorld,
                           Muzzle muzzle = Muzzle::AsFacing);
};
