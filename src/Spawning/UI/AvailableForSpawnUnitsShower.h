#pragma once
#include <vector>

#include "Combat/CountryOwner.h"
#include "Combat/UnitType.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/RectTransform.h"

namespace eng {
class Container;
}
class UnitPreviewer;
class UnitSelector;
class UnitsSpawner;

// The unit buttons of the spawn panel: one per placeable unit of the chosen country and kind, in
// the spawner's order, made from the button template under `selectorsSpawnPos`. Every rebuild
// destroys the old buttons and makes new ones; the selection itself stays in the spawner.
class AvailableForSpawnUnitsShower : public eng::Script {
public:
    eng::Container* container = nullptr;
    // Writing these does not rebuild; SelectCountry and SelectUnitType do.
    CountryOwner countyToShow = CountryOwner::Unknown;
    UnitType unitTypeToShow = UnitType::Unknown;
    UnitsSpawner* unitsSpawner = nullptr;
    UnitSelector* unitSelectorPrefab = nullptr;
    eng::RectTransform* selectorsSpawnPos = nullptr;
    std::vector<UnitSelector*> currentSelectors;

    void Start() override { Show(); }

    // Rebuilds only for another country (kind) than the one shown.
    void SelectCountry(CountryOwner country);
    void SelectUnitType(UnitType unitType);
    void Show();
    void ClearPreviosSelectors();
    void InstantiateUnitSelector(UnitPreviewer* previewer, int unitId);

    static void Describe(eng::ScriptType<AvailableForSpawnUnitsShower>& t);
    static void Inject(eng::InjectionType<AvailableForSpawnUnitsShower>& t);
};
