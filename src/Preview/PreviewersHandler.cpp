#include "Preview/PreviewersHandler.h"

#include "Preview/PreviewModelShower.h"
#include "Preview/UnitStatsDisplayer.h"
#include "Unit/Preview/UnitPreviewer.h"

void PreviewersHandler::SelectUnit(UnitPreviewer* unit) {
    LiveScriptRef<UnitPreviewer> selected(unit);
    UnitPreviewer* shown = currentUnit.Get();
    if (selected.Get() == shown) return;
    // Nothing to show: the panel and the stage keep what they have.
    if (!selected) return;

    if (unitStatsDisplayer) unitStatsDisplayer->UpdateInfo(unit);
    if (previewModelShower) previewModelShower->SelectUnit(unit);
    currentUnit = selected;
}
