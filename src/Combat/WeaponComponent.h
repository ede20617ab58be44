#pragma once
#include <cstdint>

#include "Combat/UnitType.h"
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"
#include "engine/math/Random.h"

// One per weapon entity: a unit's own weapon, or each turret child of a vehicle or structure.
struct WeaponComponent {
    bool primary = false;            // decides a multi-weapon unit's movement
    float attackDistance = 0;        // reach of target search and firing
    float accuracy = 0;              // half-width of the spread at the aim point
    float firerate = 0;              // seconds between two shots of one magazine
    float timeAfterFirePassed = 0;   // since the last shot or refill
    float reloadTime = 0;            // from the shot that emptied the magazine to the refill
    int32_t ammoCapacity = 0;
    int32_t currentAmmo = 0;         // 0 or less: reloading
    eng::float2 spawnShellOffset{0, 0};  // x ahead along forward, y above
    eng::Entity ShellPrefab;
    bool haveVfxEffect = false;
    eng::Entity VfxPrefab;
    bool haveSoundEffect = false;
    eng::Entity shootSoundEffectPrefab;
    eng::Entity TargetEnemy;
    UnitType prioritizedEnemyType = UnitType::Unknown;
    bool randomInited = false;
    // Set by firing each frame: ready and facing its aim, it held fire on a wreck or a friend in
    // its line. Target finding then looks for an enemy it can hit instead.
    bool lineOfFireBlocked = false;
    eng::Random random;              // zero until the first shot seeds it

    // May refill: an empty magazine whose reload time has passed is refilled and ready in one
    // call. Both tests are >=, so a NaN timer never passes.
    bool IsReadyToFire() {
        if (currentAmmo > 0) return timeAfterFirePassed >= firerate;
        if (timeAfterFirePassed >= reloadTime) {
            timeAfterFirePassed = 0;
            currentAmmo = ammoCapacity;
            return true;
        }
        return false;
    }
    void Fire() {
        timeAfterFirePassed = 0;
        currentAmmo = currentAmmo - 1;
    }
    bool IsReloadingNow() const { return currentAmmo <= 0; }

    // The muzzle point once the weapon, at `origin` with forward axis `forward`, has turned to face
    // `aim`: turning is about the vertical only, so the horizontal part of the forward axis swings
    // round and its height stays. Straight above or below, the muzzle stays where it is.
    eng::float3 MuzzleFacing(const eng::float3& origin, const eng::float3& forward, const eng::float3& aim) const {
        const eng::float3 towards = eng::math::normalizesafe(eng::float3(aim.x - origin.x, 0, aim.z - origin.z));
        const eng::float3 ahead =
            eng::math::lengthsq(towards) > 0
                ? towards * eng::math::length(eng::float3(forward.x, 0, forward.z)) + eng::float3(0, forward.y, 0)
                : forward;
        return origin + ahead * spawnShellOffset.x + eng::float3(0, spawnShellOffset.y, 0);
    }
};

ECS_ENTITY_FIELDS(WeaponComponent, ShellPrefab, VfxPrefab, shootSoundEffectPrefab, TargetEnemy);
