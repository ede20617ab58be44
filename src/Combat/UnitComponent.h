#pragma once
#include <cstdint>

#include "Combat/UnitType.h"

// Marks an entity as a unit that counts for the battle.
struct UnitComponent {
    UnitType type = UnitType::Unknown;
    int32_t unitPrice = 0;
};
