#pragma once
#include "Combat/Authorings/BaseUnit.h"

// A fixed defensive structure; its weapons are turret children.
class DotAuthoring : public BaseUnit {
public:
    float armor = 0;

    int32_t GetArmor() const override { return TruncateArmor(armor); }
    UnitType GetUnitType() const override { return UnitType::DefensiveStructure; }

    static void Describe(eng::ScriptType<DotAuthoring>& t) {
        t.Base<BaseUnit>();
        t.Field("armor", &DotAuthoring::armor);
    }
};
