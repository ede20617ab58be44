/*
 * Fills a unit button from its catalogue entry and, on a press, passes that entry to the scene's
 * handler. Init must run before a press can show anything.
 */
#include "Preview/UnitSelectorDisplayer.h"

#include "Preview/PreviewersHandler.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiImage.h"

void UnitSelectorDisplayer::Awake() { handler = GetGameObject().GetScene().FindObjectOfType<PreviewersHandler>(); }

void UnitSelectorDisplayer::Init(UnitPreviewer* entry) {
    previewer.Reset(entry);
    if (image && entry) image->SetSprite(entry->GetSprite());
    if (unitNameText && entry) unitNameText->SetEntry("MainStringTable", entry->GetInfo().unitNameKey);
}

void UnitSelectorDisplayer::SelectUnit() {
    // An entry destroyed since Init arrives as null, which the handler ignores.
    if (handler) handler->SelectUnit(previewer.Get());
}
