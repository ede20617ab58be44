#include "Preview/DefaultPreviwSetter.h"

#include "Preview/PreviewersHandler.h"

void DefaultPreviwSetter::SelectDefaultPreviewIfNone() {
    if (initialLoaded) return;
    initialLoaded = true;
    // An empty catalogue has no first entry to show.
    if (handler && !handler->GetPreviewers().empty()) handler->SelectUnit(handler->GetPreviewers().front());
}
