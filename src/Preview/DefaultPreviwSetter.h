#pragma once
#include "Preview/PreviewersHandler.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/BindingRegistry.h"

// Selects the catalogue's first entry, once: whatever is shown by then, later calls do nothing.
class DefaultPreviwSetter : public eng::Script {
public:
    PreviewersHandler* handler = nullptr;
    bool initialLoaded = false;

    void SelectDefaultPreviewIfNone();

    static void Describe(eng::ScriptType<DefaultPreviwSetter>& t) {
        t.Field("handler", &DefaultPreviwSetter::handler);
    }
    static void Bindings(eng::BindingType<DefaultPreviwSetter>& t) {
        t.Method("SelectDefaultPreviewIfNone", &DefaultPreviwSetter::SelectDefaultPreviewIfNone);
    }
};
