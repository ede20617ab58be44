#pragma once
#include <vector>

#include "Combat/CountryOwner.h"
#include "Preview/LiveScriptRef.h"
#include "Preview/PreviewersHandler.h"
#include "Preview/UnitSelectorDisplayer.h"
#include "engine/di/Container.h"
#include "engine/scene/ScriptType.h"

// Builds the unit buttons of the selected country, grouped by kind under three containers.
class PreviewerListShower : public eng::Script {
public:
    eng::Container* container = nullptr;
    // The scene's value is the country shown at start.
    CountryOwner selectedCountry = CountryOwner::Unknown;
    PreviewersHandler* handler = nullptr;
    UnitSelectorDisplayer* unitSelectorPrefab = nullptr;
    eng::GameObject* infantryUnitsParent = nullptr;
    eng::GameObject* vehicleUnitsParent = nullptr;
    eng::GameObject* dotUnitsParent = nullptr;
    // The buttons shown now, in creation order; this shower owns them.
    std::vector<LiveScriptRef<UnitSelectorDisplayer>> availableUnits;

    // Builds the scene's initial country even though it is already the selected one.
    void Start() override;
    // With checkForSame, the country already shown is left as it is.
    void SelectCountry(CountryOwner country, bool checkForSame);

    static void Describe(eng::ScriptType<PreviewerListShower>& t) {
        t.Field("selectedCountry", &PreviewerListShower::selectedCountry);
        t.Field("handler", &PreviewerListShower::handler);
        t.Field("unitSelectorPrefab", &PreviewerListShower::unitSelectorPrefab);
        t.Field("infantryUnitsParent", &PreviewerListShower::infantryUnitsParent);
        t.Field("vehicleUnitsParent", &PreviewerListShower::vehicleUnitsParent);
        t.Field("dotUnitsParent", &PreviewerListShower::dotUnitsParent);
    }
    static void Inject(eng::InjectionType<PreviewerListShower>& t) {
        t.Field("container", &PreviewerListShower::container);
    }

private:
    void ClearPreviosSelectors();
    void InstantiateUnitSelector(UnitPreviewer* previewer, eng::GameObject* rect);
};
