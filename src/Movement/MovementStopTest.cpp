#include "Movement/MovementStopTest.h"

#include "Constants/Constants.h"

bool MovementStopTest::ShouldStop(const WeaponComponent& weapon, const eng::float3& origin,
                                  const eng::float3& forward,
                                  const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
                                  const eng::ComponentLookup<DeadTag>& deadEntities,
                                  const eng::PhysicsWorld* physicsWorld, Muzzle muzzleAt) {
    const eng::Entity target = weapon.TargetEnemy;
    const eng::LocalToWorld* targetTransform = entitiesWithPositions.TryGetPtr(target);
    if (!targetTransform || deadEntities.HasComponent(target)) return false;

    const eng::float3 aim = targetTransform->Position() + eng::float3(0, Constants::defaltSizeOffset, 0);
    const float distance = eng::math::distance(origin, aim);
    if (distance >= weapon.attackDistance) return false;
    if (distance <= CloseRange) return true;
    // A weapon that has just held fire on a wreck or a friend in its way cannot fight from here.
    if (weapon.lineOfFireBlocked) return false;

    const eng::float3 muzzle =
        muzzleAt == Muzzle::TurnedToTarget
            ? weapon.MuzzleFacing(origin, forward, aim)
            : origin + forward * weapon.spawnShellOffset.x + eng::float3(0, weapon.spawnShellOffset.y, 0);
    eng::RaycastHit hit;
    if (!physicsWorld || !physicsWorld->CastRay(eng::RaycastInput{muzzle, aim}, hit)) return true;
    // Only the slot is compared: a hit on the target's body is a hit on the target.
    return hit.Entity.Index == target.Index;
}
