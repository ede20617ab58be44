#pragma once
#include "Preview/LiveScriptRef.h"
#include "Preview/PreviewersHandler.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/UiImage.h"

// One unit button of the preview screen: the unit's picture, and its name where the button
// template has a label for it; a press shows the unit.
class UnitSelectorDisplayer : public eng::Script {
public:
    eng::UiImage* image = nullptr;
    eng::LocalizedLabel* unitNameText = nullptr;  // optional
    // Set by Init; none once the entry's object is destroyed.
    LiveScriptRef<UnitPreviewer> previewer;
    PreviewersHandler* handler = nullptr;

    // Finds the scene's handler.
    void Awake() override;
    void Init(UnitPreviewer* previewer);
    void SelectUnit();

    static void Describe(eng::ScriptType<UnitSelectorDisplayer>& t) {
        t.Field("image", &UnitSelectorDisplayer::image);
        t.Field("unitNameText", &UnitSelectorDisplayer::unitNameText);
    }
    static void Bindings(eng::BindingType<UnitSelectorDisplayer>& t) {
        t.Method("SelectUnit", &UnitSelectorDisplayer::SelectUnit);
    }
};
