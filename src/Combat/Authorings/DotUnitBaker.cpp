/*
 * Bakes a defensive structure's authored values into owner, health and unit components, plus
 * armour where it has some.
 */
#include "Combat/Authorings/DotUnitBaker.h"

#include "Combat/ArmorComponent.h"
#include "Combat/HealthComponent.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"

void DotUnitBaker::Bake(const DotAuthoring& a) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
    AddComponent(e, OwnerComponent{a.countryOwner});
    // The authored health is passed twice, so both values start out equal.
    AddComponent(e, HealthComponent{a.health, a.health});
    AddComponent(e, UnitComponent{UnitType::DefensiveStructure, a.price});
    // A structure without armour takes full damage from everything.
    if (a.armor > 0) AddComponent(e, ArmorComponent{a.armor});
}
