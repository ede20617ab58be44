/*
 * Hands this button's unit kind to the unit panel, which rebuilds only if the kind differs.
 */
#include "Spawning/UI/UnitTypeSelector.h"

#include "Spawning/UI/AvailableForSpawnUnitsShower.h"

void UnitTypeSelector::SelectType() {
    if (unitsShower) unitsShower->SelectUnitType(type);
}

void UnitTypeSelector::Describe(eng::ScriptType<UnitTypeSelector>& t) {
    t.Field("unitsShower", &UnitTypeSelector::unitsShower);
    t.Field("unitType", &UnitTypeSelector::type);
}
