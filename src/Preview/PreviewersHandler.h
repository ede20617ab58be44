#pragma once
#include <vector>

#include "Preview/LiveScriptRef.h"
#include "Preview/PreviewModelShower.h"
#include "Preview/UnitStatsDisplayer.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/BindingRegistry.h"

// The preview screen's controller: the catalogue in display order and the entry shown, handed
// to the stats panel and the model shower on every new selection.
class PreviewersHandler : public eng::Script {
public:
    UnitStatsDisplayer* unitStatsDisplayer = nullptr;
    PreviewModelShower* previewModelShower = nullptr;
    std::vector<UnitPreviewer*> previewers;
    // None at start, and none again once its object is destroyed.
    LiveScriptRef<UnitPreviewer> currentUnit;

    const std::vector<UnitPreviewer*>& GetPreviewers() const { return previewers; }

    // Shows `unit` unless it is the entry already shown. A missing or destroyed entry is none:
    // it matches nothing shown and is never shown itself.
    void SelectUnit(UnitPreviewer* unit);

    static void Describe(eng::ScriptType<PreviewersHandler>& t) {
        t.Field("unitStatsDisplayer", &PreviewersHandler::unitStatsDisplayer);
        t.Field("previewModelShower", &PreviewersHandler::previewModelShower);
        t.Field("previewers", &PreviewersHandler::previewers);
    }
    static void Bindings(eng::BindingType<PreviewersHandler>& t) {
        t.Method("SelectUnit", &PreviewersHandler::SelectUnit);
    }
};
