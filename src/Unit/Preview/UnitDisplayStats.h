#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Unit/Preview/WeaponDisplayStats.h"

// What the interface shows of a unit and what placing it costs; built fresh on every request.
struct UnitDisplayStats {
    std::string unitNameKey;
    std::string unitDescKey;
    int32_t unitPrice = 0;
    int32_t unitHealth = 0;
    int32_t unitArmor = 0;
    float unitSpeed = 0;
    std::vector<WeaponDisplayStats> weapons;
};
