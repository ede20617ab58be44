/*
 * Bakes a vehicle's body into an entity without weapon or rotation components, so the combat
 * queries pass over it; its turrets are baked separately and do the shooting.
 */
#include "Combat/Authorings/VehicleUnitBaker.h"

#include "Combat/ArmorComponent.h"
#include "Combat/HealthComponent.h"
#include "Combat/OwnerComponent.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/UnitComponent.h"

void VehicleUnitBaker::Bake(const VehicleAuthoring& a) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
    AddComponent(e, TargetMovementComponent{{0, 0, 0}, true});
    AddComponent(e, OwnerComponent{a.countryOwner});
    AddComponent(e, HealthComponent{a.health, a.health});
    AddComponent(e, UnitComponent{UnitType::Vehicle, a.price});
    // Armor stays a float here: the braces would refuse to narrow it to an integer.
    AddComponent(e, ArmorComponent{a.armor});
}
