#pragma once
#include <cstdint>

#include "Spawning/UI/UnitDeselector.h"
#include "UI/DynamicLocalizedString.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/UiImage.h"

class UnitPreviewer;

// One unit button of the spawn panel: the unit's picture, name and price; a click selects the
// unit for placing. Made by AvailableForSpawnUnitsShower, which hands it its spawner and index.
class UnitSelector : public UnitDeselector {
public:
    int32_t unitId = 0;
    eng::UiImage* image = nullptr;
    eng::LocalizedLabel* unitNameText = nullptr;
    DynamicLocalizedString* unitPriceText = nullptr;

    void Init(UnitsSpawner* spawner, UnitPreviewer* previewer, int32_t id);
    void UpdateVisualPart(UnitPreviewer* previewer);
    void SelectUnit() override;

    static void Describe(eng::ScriptType<UnitSelector>& t) {
        t.Field("image", &UnitSelector::image);
        t.Field("unitNameText", &UnitSelector::unitNameText);
        t.Field("unitPriceText", &UnitSelector::unitPriceText);
    }
};
