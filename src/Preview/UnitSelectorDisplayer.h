#pragma once
#include "Preview/LiveScriptRef.h"
#include "Preview/PreviewersHandler.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/UiImage.h"

// One unit button of the preview screen: the unit's picture; a press shows the unit.
class UnitSelectorDisplayer : public eng::Script {
public:
    eng::UiImage* image = nullptr;
    // Set by Init; none once the entry's object is destroyed.
    LiveScriptRef<UnitPreviewer> previewer;
    PreviewersHandler* handler = nullptr;

    // Finds the scene's handler.
    void Awake() override;
    void Init(UnitPreviewer* previewer);
    void SelectUnit();

    static void Describe(eng::ScriptType<UnitSelectorDisplayer>& t) { t.Field("image", &UnitSelectorDisplayer::image); }
    static void Bindings(eng::BindingType<UnitSelectorDisplayer>& t) {
        t.Method("SelectUnit", &UnitSelectorDisplayer::SelectUnit);
    }
};
