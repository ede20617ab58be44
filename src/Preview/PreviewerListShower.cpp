/*
 * Turns the handler's catalogue into buttons for one country. Each selection first destroys the
 * tracked buttons, then walks the catalogue in order and places a copy of the prefab under the
 * container for the unit's type. The copies are remembered in availableUnits so that the next
 * selection can remove them.
 */
#include "Preview/PreviewerListShower.h"

#include "Preview/PreviewersHandler.h"
#include "Preview/UnitSelectorDisplayer.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"

// Passing false skips the same-country check, which would otherwise return at once and leave the
// list unbuilt.
void PreviewerListShower::Start() { SelectCountry(selectedCountry, false); }

void PreviewerListShower::SelectCountry(CountryOwner country, bool checkForSame) {
    if (checkForSame && country == selectedCountry) return;
    selectedCountry = country;
    // Runs before the handler check, so without a handler the old country's buttons still
    // disappear.
    ClearPreviosSelectors();
    if (!handler) return;

    for (UnitPreviewer* previewer : handler->GetPreviewers()) {
        if (!previewer || previewer->GetCountry() != selectedCountry) continue;
        // A unit of any other type gets no button.
        switch (previewer->GetUnitType()) {
        case UnitType::DefensiveStructure: InstantiateUnitSelector(previewer, dotUnitsParent); break;
        case UnitType::Vehicle: InstantiateUnitSelector(previewer, vehicleUnitsParent); break;
        case UnitType::Infantry: InstantiateUnitSelector(previewer, infantryUnitsParent); break;
        default: break;
        }
    }
}

void PreviewerListShower::ClearPreviosSelectors() {
    while (!availableUnits.empty()) {
        // A button someone else already destroyed only leaves the list.
        if (UnitSelectorDisplayer* button = availableUnits.front().Get()) Destroy(button->GetGameObject());
        availableUnits.erase(availableUnits.begin());
    }
}

void PreviewerListShower::InstantiateUnitSelector(UnitPreviewer* previewer, eng::GameObject* rect) {
    if (!unitSelectorPrefab) return;
    eng::GameObject& copy = Instantiate(unitSelectorPrefab->GetGameObject(), rect);
    // Dependencies are injected into the whole copy before Init hands it its unit.
    if (container) container->InjectGameObject(copy);
    UnitSelectorDisplayer* button = copy.GetScript<UnitSelectorDisplayer>();
    if (!button) return;
    button->Init(previewer);
    // Only buttons entered here are found by ClearPreviosSelectors later.
    availableUnits.emplace_back(button);
}
