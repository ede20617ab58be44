#pragma once
#include <string>

#include "Combat/CountryOwner.h"
#include "Combat/UnitType.h"
#include "Unit/Preview/UnitDisplayStats.h"
#include "engine/scene/ScriptType.h"
#include "engine/scene/SpriteRef.h"

class BaseUnit;

// The catalogue entry of a unit, on the unit's model object: its name and description keys, its
// picture, and the figures the interface shows and placement charges, read from the unit's
// authorings on every call.
//
// Only plain models are handled: the unit is the BaseUnit on this object. Animated models, whose
// authorings sit on the object generated from the model, join here once the animation layer has
// its baking component.
class UnitPreviewer : public eng::Script {
public:
    std::string unitNameKey;
    std::string unitDescriptionKey;
    eng::SpriteRef unitSprite;

    UnitDisplayStats GetInfo();
    // Unknown for an entry without a unit.
    CountryOwner GetCountry();
    UnitType GetUnitType();
    const eng::SpriteRef& GetSprite() const { return unitSprite; }

    static void Describe(eng::ScriptType<UnitPreviewer>& t) {
        t.Field("unitNameKey", &UnitPreviewer::unitNameKey);
        t.Field("unitDescriptionKey", &UnitPreviewer::unitDescriptionKey);
        t.Field("unitSprite", &UnitPreviewer::unitSprite);
    }

private:
    // Looked up again on every call; an entry without a BaseUnit is no valid entry and gives
    // empty figures.
    BaseUnit* FindUnit();

    BaseUnit* unit = nullptr;
};
