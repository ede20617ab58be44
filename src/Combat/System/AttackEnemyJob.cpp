#include "Combat/System/AttackEnemyJob.h"

#include <cmath>

#include "Constants/Constants.h"

using eng::float3;
namespace math = eng::math;

float AttackEnemyJob::Heading(const eng::quaternion& rotation) { return math::yawDegrees(rotation); }

float AttackEnemyJob::HeadingDifference(float a, float b) {
    float d = std::fabs(a - b);
    return d > 180.0f ? 360.0f - d : d;
}

void AttackEnemyJob::Execute(eng::SortKey sortKey, const eng::LocalToWorld& transform, RotationComponent& rotation,
                             WeaponComponent& weapon, const OwnerComponent& owner) {
    // The timer runs every frame, target or not.
    weapon.timeAfterFirePassed += deltaTime;
    weapon.lineOfFireBlocked = false;

    const eng::LocalToWorld* target = entitiesWithPositions.TryGetPtr(weapon.TargetEnemy);
    if (!target || deadEntities.HasComponent(weapon.TargetEnemy)) {
        rotation.rotationEnabled = false;
        return;
    }

    // Aim even when the weapon cannot fire, so it keeps turning during reloads.
    const float3 ownPosition = transform.Position();
    const float3 aimPoint = target->Position() + float3(0, Constants::defaltSizeOffset, 0);
    rotation.targetRotation = math::lookRotation(aimPoint - ownPosition);
    rotation.rotationEnabled = true;

    // A refill made here stays even when a later test holds fire.
    if (!weapon.IsReadyToFire()) return;

    if (math::distance(ownPosition, aimPoint) >= weapon.attackDistance + 5.0f) return;

    if (HeadingDifference(Heading(transform.Rotation()), Heading(rotation.targetRotation)) > 10.0f) return;

    const float3 muzzle = ownPosition + transform.Forward() * weapon.spawnShellOffset.x +
                          float3(0, weapon.spawnShellOffset.y, 0);
    eng::RaycastHit hit;
    if (physicsWorld && physicsWorld->CastRay(eng::RaycastInput{muzzle, aimPoint}, hit)) {
        // Wrecks, ownerless obstacles and friends (the shooter's own body too) hold fire.
        const bool wreck = deadEntities.HasComponent(hit.Entity);
        const OwnerComponent* hitOwner = entitiesWithOwners.TryGetPtr(hit.Entity);
        const bool owned = hitOwner != nullptr;
        if (wreck || (owned && hitOwner->owner == owner.owner)) {
            weapon.lineOfFireBlocked = true;
            return;
        }
        if (!owned) return;
    }

    weapon.Fire();
    eng::Entity shell = weapon.ShellPrefab.IsNull() ? eng::Entity::Null() : ECB.Instantiate(sortKey, weapon.ShellPrefab);

    // Seeded once, at the weapon's first shot.
    if (!weapon.randomInited) {
        weapon.random = eng::Random::CreateFromIndex(uint32_t(sortKey.Value));
        weapon.randomInited = true;
    }
    const float rx = weapon.random.NextFloat(-weapon.accuracy, weapon.accuracy);
    const float ry = weapon.random.NextFloat(-weapon.accuracy, weapon.accuracy);
    const float rz = weapon.random.NextFloat(-weapon.accuracy, weapon.accuracy);
    const float3 spreadPoint = aimPoint + float3(rx, ry, rz);

    const eng::LocalTransform shot =
        eng::LocalTransform::FromPositionRotation(muzzle, math::lookRotation(spreadPoint - muzzle));
    if (!shell.IsNull()) ECB.SetComponent(sortKey, shell, shot);
    if (weapon.haveVfxEffect) ECB.SetComponent(sortKey, ECB.Instantiate(sortKey, weapon.VfxPrefab), shot);
    if (weapon.haveSoundEffect)
        ECB.SetComponent(sortKey, ECB.Instantiate(sortKey, weapon.shootSoundEffectPrefab), shot);
}
