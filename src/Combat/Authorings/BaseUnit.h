#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "Combat/CountryOwner.h"
#include "Combat/UnitType.h"
#include "engine/scene/ScriptType.h"

// Authoring base of every unit template.
class BaseUnit : public eng::Script {
public:
    int32_t price = 0;
    CountryOwner countryOwner = CountryOwner::Unknown;
    float health = 0;

    virtual int32_t GetArmor() const = 0;
    virtual UnitType GetUnitType() const = 0;

    static void Describe(eng::ScriptType<BaseUnit>& t) {
        t.Field("price", &BaseUnit::price, eng::FieldRange::AtLeast(0));
        t.Field("countryOwner", &BaseUnit::countryOwner);
        t.Field("health", &BaseUnit::health);
    }

protected:
    // Toward zero; NaN shows as 0 and values beyond the int range stop at its ends.
    static int32_t TruncateArmor(float armor) {
        if (std::isnan(armor)) return 0;
        if (armor >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
        if (armor <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(armor);
    }
};
