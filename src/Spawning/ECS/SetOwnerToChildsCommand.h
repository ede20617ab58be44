#pragma once
#include <cstdint>

#include "Combat/CountryOwner.h"

// One-shot order on a freshly placed unit: give it and its direct children this owner. Waits a
// few updates for the unit's child list, which the transform update builds after placement.
struct SetOwnerToChildsCommand {
    CountryOwner newOwner = CountryOwner::Unknown;
    uint8_t liveTime = 0;  // updates waited so far
};
