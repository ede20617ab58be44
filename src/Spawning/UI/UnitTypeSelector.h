#pragma once
#include "Combat/UnitType.h"
#include "engine/scene/ScriptType.h"

class AvailableForSpawnUnitsShower;

// A unit-kind button of the spawn panel: shows the units of its kind.
class UnitTypeSelector : public eng::Script {
public:
    AvailableForSpawnUnitsShower* unitsShower = nullptr;
    UnitType type = UnitType::Unknown;

    void SelectType();

    static void Describe(eng::ScriptType<UnitTypeSelector>& t);
};
