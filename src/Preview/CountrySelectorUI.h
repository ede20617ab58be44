#pragma once
#include "Combat/CountryOwner.h"
#include "Preview/PreviewerListShower.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/BindingRegistry.h"

// One country button of the preview screen: shows that country's unit buttons.
class CountrySelectorUI : public eng::Script {
public:
    CountryOwner country = CountryOwner::Unknown;
    PreviewerListShower* listShower = nullptr;

    // Finds the scene's list shower.
    void Awake() override;
    void Select();

    static void Describe(eng::ScriptType<CountrySelectorUI>& t) { t.Field("country", &CountrySelectorUI::country); }
    static void Bindings(eng::BindingType<CountrySelectorUI>& t) { t.Method("Select", &CountrySelectorUI::Select); }
};
