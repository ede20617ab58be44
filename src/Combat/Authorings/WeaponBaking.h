#pragma once
#include "Combat/RotationComponent.h"
#include "Combat/WeaponComponent.h"

// The weapon and rotation records that the infantry, self-propelled gun and turret bakers share;
// the template entities come resolved from the baker.
struct WeaponBaking {
    template <class A>
    static WeaponComponent Weapon(const A& a, bool primary, eng::Entity shell, eng::Entity vfx, eng::Entity sound) {
        WeaponComponent w;
        w.primary = primary;
        w.attackDistance = a.attackDistance;
        w.accuracy = a.accuracy;
        w.firerate = a.firerate;
        w.reloadTime = a.reloadTime;
        w.ammoCapacity = a.ammoCapacity;
        w.currentAmmo = a.ammoCapacity;  // a full magazine
        w.timeAfterFirePassed = a.reloadTime;
        w.spawnShellOffset = a.spawnShellOffset;
        w.ShellPrefab = shell;
        w.VfxPrefab = vfx;
        w.haveVfxEffect = a.vfxPrefab.IsSet();
        w.shootSoundEffectPrefab = sound;
        w.haveSoundEffect = a.shootSoundEffectPrefab.IsSet();
        w.TargetEnemy = eng::Entity::Null();
        w.prioritizedEnemyType = a.preferedEnemyTarget;
        w.randomInited = false;
        w.random = eng::Random(0);
        return w;
    }

    static RotationComponent Rotation(float rotationSpeed, float maxRotationAngles) {
        return RotationComponent{rotationSpeed, maxRotationAngles, eng::math::quat(0, 0, 0, 0), false};
    }
};
