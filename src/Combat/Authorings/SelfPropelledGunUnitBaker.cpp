/*
 * Bakes a self-propelled gun into one entity that is both vehicle and weapon. Health, armor,
 * weapon and rotation all sit on it, so the facing that firing tests is that of the whole unit.
 */
#include "Combat/Authorings/SelfPropelledGunUnitBaker.h"

#include "Combat/ArmorComponent.h"
#include "Combat/Authorings/WeaponBaking.h"
#include "Combat/HealthComponent.h"
#include "Combat/OwnerComponent.h"
#include "Combat/SelftCheckForMovementTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/UnitComponent.h"

void SelfPropelledGunUnitBaker::Bake(const SelfPropelledGunAuthoring& a) {
    using eng::TransformUsageFlags;
    eng::Entity e = GetEntity(TransformUsageFlags::Dynamic);
    // Only a warning: the bake goes on and adds every component.
    if (!a.shellPrefab.IsSet()) Warn("weapon has no shell template; its shots create no shell");
    AddComponent(e, TargetMovementComponent{{0, 0, 0}, true});
    AddComponent(e, SelftCheckForMovementTag{});
    AddComponent(e, OwnerComponent{a.countryOwner});
    // Current and maximum health start equal; a health of 0 would already satisfy haveDied.
    AddComponent(e, HealthComponent{a.health, a.health});
    AddComponent(e, UnitComponent{UnitType::Vehicle, a.price});
    AddComponent(e, ArmorComponent{a.armor});
    // The weapon is primary by constant here, while a turret takes that flag from its authoring.
    AddComponent(e, WeaponBaking::Weapon(a, true, GetEntity(a.shellPrefab, TransformUsageFlags::Dynamic),
                                         GetEntity(a.vfxPrefab, TransformUsageFlags::Dynamic),
                                         GetEntity(a.shootSoundEffectPrefab, TransformUsageFlags::Dynamic)));
    AddComponent(e, WeaponBaking::Rotation(a.rotationSpeed, 360));
}
