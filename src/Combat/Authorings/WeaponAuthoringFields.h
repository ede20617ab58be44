#pragma once
#include "engine/scene/ScriptType.h"

// The editor-set weapon values that the infantry, self-propelled gun and turret authorings share,
// from `attackDistance` to `rotationSpeed`, in their declared order.
template <class A>
void DescribeWeaponFields(eng::ScriptType<A>& t) {
    t.Field("attackDistance", &A::attackDistance);
    t.Field("spawnShellOffset", &A::spawnShellOffset);
    t.Field("accuracy", &A::accuracy);
    t.Field("firerate", &A::firerate);
    t.Field("ammoCapacity", &A::ammoCapacity);
    t.Field("reloadTime", &A::reloadTime);
    t.Field("preferedEnemyTarget", &A::preferedEnemyTarget);
    t.Field("shellPrefab", &A::shellPrefab);
    t.Field("vfxPrefab", &A::vfxPrefab);
    t.Field("shootSoundEffectPrefab", &A::shootSoundEffectPrefab);
    t.Field("rotationSpeed", &A::rotationSpeed);
}
