/*
 * Gathers a unit's catalogue figures from the scripts on its model. The public queries defined
 * here first go through FindUnit; GetInfo then collects weapons from the whole object tree, but
 * speed from the unit's own object, where a tank authoring wins over an agent and neither leaves
 * 0.
 */
#include "Unit/Preview/UnitPreviewer.h"

#include "Combat/Authorings/BaseUnit.h"
#include "Locomotion/TankLocomotionAuthoring.h"
#include "Unit/Preview/DisplayNumbers.h"
#include "Unit/Preview/IWeaponStatsHandler.h"
#include "engine/navigation/AgentAuthoring.h"
#include "engine/scene/GameObject.h"

BaseUnit* UnitPreviewer::FindUnit() {
    unit = GetGameObject().GetScript<BaseUnit>();
    return unit;
}

UnitDisplayStats UnitPreviewer::GetInfo() {
    UnitDisplayStats stats;
    stats.unitNameKey = unitNameKey;
    stats.unitDescKey = unitDescriptionKey;
    BaseUnit* u = FindUnit();
    // The text keys are already filled in, so an entry without a unit still has its name, with
    // price 0 and no weapons.
    if (!u) return stats;

    const eng::GameObject& object = u->GetGameObject();
    // Turrets may be switched off in the model; their weapons still count.
    for (const IWeaponStatsHandler* weapon : object.GetScriptsInChildren<IWeaponStatsHandler>(true))
        stats.weapons.push_back(weapon->GetStats());

    // Only the unit's own object says how fast it drives or walks.
    if (const auto* tank = object.GetScript<TankLocomotionAuthoring>())
        stats.unitSpeed = tank->Speed;
    else if (const auto* agent = object.GetScript<eng::AgentAuthoring>())
        stats.unitSpeed = agent->speed;

    // UnitsSpawner charges this same figure, so changing it alters the cost of placement and not
    // just the display.
    stats.unitPrice = u->price;
    stats.unitHealth = TruncateForDisplay(u->health);
    stats.unitArmor = u->GetArmor();
    return stats;
}

CountryOwner UnitPreviewer::GetCountry() {
    BaseUnit* u = FindUnit();
    return u ? u->countryOwner : CountryOwner::Unknown;
}

UnitType UnitPreviewer::GetUnitType() {
    BaseUnit* u = FindUnit();
    return u ? u->GetUnitType() : UnitType::Unknown;
}
