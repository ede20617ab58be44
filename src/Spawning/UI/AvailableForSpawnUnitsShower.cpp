/*
 * Filters the spawner's units by country and kind and builds a button for each match. Start, and
 * either filter setter when its value really changes, lead to Show, which empties currentSelectors
 * and fills it again. A button is given its unit's index in the full list, not its place among the
 * visible buttons, because the spawner uses that index as the unit id.
 */
#include "Spawning/UI/AvailableForSpawnUnitsShower.h"

#include "Spawning/Scripts/UnitsSpawner.h"
#include "Spawning/UI/UnitSelector.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"

void AvailableForSpawnUnitsShower::SelectCountry(CountryOwner country) {
    if (country == countyToShow) return;
    // Stored before Show runs, since Show filters by this field and not by an argument.
    countyToShow = country;
    Show();
}

void AvailableForSpawnUnitsShower::SelectUnitType(UnitType unitType) {
    if (unitType == unitTypeToShow) return;
    unitTypeToShow = unitType;
    Show();
}

void AvailableForSpawnUnitsShower::Show() {
    // Comes before the spawner check, so without a spawner the panel ends up empty instead of
    // keeping old buttons.
    ClearPreviosSelectors();
    if (!unitsSpawner) return;
    // The list is asked for anew at each step: a button's creation may change it.
    for (size_t i = 0; i < unitsSpawner->GetAvailableForSpawnUnits().size(); ++i) {
        UnitPreviewer* previewer = unitsSpawner->GetAvailableForSpawnUnits()[i].previewer;
        // A skipped entry still uses up its index: with matches at 0 and 2 and no previewer at 1,
        // the buttons get ids 0 and 2.
        if (!previewer) continue;
        if (previewer->GetCountry() == countyToShow && previewer->GetUnitType() == unitTypeToShow)
            InstantiateUnitSelector(previewer, static_cast<int>(i));
    }
}

void AvailableForSpawnUnitsShower::ClearPreviosSelectors() {
    while (!currentSelectors.empty()) {
        // The buttons in the list must still be alive here, because each pointer is followed to
        // reach its object.
        Destroy(currentSelectors.front()->GetGameObject());
        currentSelectors.erase(currentSelectors.begin());
    }
}

void AvailableForSpawnUnitsShower::InstantiateUnitSelector(UnitPreviewer* previewer, int unitId) {
    if (!unitSelectorPrefab || !selectorsSpawnPos) return;
    eng::GameObject& copy = Instantiate(unitSelectorPrefab->GetGameObject(), &selectorsSpawnPos->GetGameObject());
    // Scripts on the button template that ask for injection get it, as scene scripts do.
    if (container) container->InjectGameObject(copy);
    UnitSelector* selector = copy.GetScript<UnitSelector>();
    if (!selector) return;
    // Runs after injection, so the spawner and id given here have the last word.
    selector->Init(unitsSpawner, previewer, unitId);
    currentSelectors.push_back(selector);
}

void AvailableForSpawnUnitsShower::Describe(eng::ScriptType<AvailableForSpawnUnitsShower>& t) {
    t.Field("countyToShow", &AvailableForSpawnUnitsShower::countyToShow);
    t.Field("unitTypeToShow", &AvailableForSpawnUnitsShower::unitTypeToShow);
    t.Field("unitSelectorPrefab", &AvailableForSpawnUnitsShower::unitSelectorPrefab);
    t.Field("selectorsSpawnPos", &AvailableForSpawnUnitsShower::selectorsSpawnPos);
}

void AvailableForSpawnUnitsShower::Inject(eng::InjectionType<AvailableForSpawnUnitsShower>& t) {
    t.Field("container", &AvailableForSpawnUnitsShower::container);
    t.Field("unitsSpawner", &AvailableForSpawnUnitsShower::unitsSpawner);
}
