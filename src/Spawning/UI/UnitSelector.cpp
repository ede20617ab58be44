/*
 * Fills one unit button and, on a click, writes its unit id into the spawner as the selection.
 * Init supplies the spawner, since SelectUnit here does not search the scene as the base class
 * does.
 */
#include "Spawning/UI/UnitSelector.h"

#include <string>

#include "Spawning/Scripts/UnitsSpawner.h"
#include "Unit/Preview/UnitPreviewer.h"

void UnitSelector::Init(UnitsSpawner* spawner, UnitPreviewer* previewer, int32_t id) {
    unitsSpawner = spawner;
    unitId = id;
    UpdateVisualPart(previewer);
}

void UnitSelector::UpdateVisualPart(UnitPreviewer* previewer) {
    if (!previewer) return;
    if (image) image->SetSprite(previewer->unitSprite);
    const UnitDisplayStats stats = previewer->GetInfo();
    if (unitNameText) unitNameText->SetEntry("MainStringTable", stats.unitNameKey);
    if (unitPriceText) unitPriceText->SetDynamicValue(std::to_string(stats.unitPrice));
}

void UnitSelector::SelectUnit() {
    if (unitsSpawner) unitsSpawner->currentSelectedUnit = unitId;
}
