/*
 * Extends the base unit with armor and the vehicle type.
 */
#pragma once
#include "Combat/Authorings/BaseUnit.h"

// A vehicle whose weapons are turret children.
class VehicleAuthoring : public BaseUnit {
public:
    float armor = 0;

    // This integer is not what gets baked: VehicleUnitBaker reads the field.
    int32_t GetArmor() const override { return TruncateArmor(armor); }
    UnitType GetUnitType() const override { return UnitType::Vehicle; }

    static void Describe(eng::ScriptType<VehicleAuthoring>& t) {
        t.Base<BaseUnit>();
        t.Field("armor", &VehicleAuthoring::armor);
    }
};
