/*
 * Bakes a turret into an entity with its own owner, weapon and rotation, which the firing query
 * requires besides the world transform.
 */
#include "Combat/Authorings/TurretBaker.h"

#include "Combat/Authorings/WeaponBaking.h"
#include "Combat/OwnerComponent.h"

void TurretBaker::Bake(const TurretAuthoring& a) {
    using eng::TransformUsageFlags;
    eng::Entity e = GetEntity(TransformUsageFlags::Dynamic);
    if (!a.shellPrefab.IsSet()) Warn("weapon has no shell template; its shots create no shell");
    // The turret's own side, which may differ from its vehicle's.
    AddComponent(e, OwnerComponent{a.countryOwner});
    // The magazine starts full and the fire timer starts at reloadTime, not at zero.
    AddComponent(e, WeaponBaking::Weapon(a, a.primary, GetEntity(a.shellPrefab, TransformUsageFlags::Dynamic),
                                         GetEntity(a.vfxPrefab, TransformUsageFlags::Dynamic),
                                         GetEntity(a.shootSoundEffectPrefab, TransformUsageFlags::Dynamic)));
    // Turning starts disabled; firing enables it once the weapon has a live target.
    AddComponent(e, WeaponBaking::Rotation(a.rotationSpeed, a.maxRotationAngles));
}
