/*
 * Stores an entity's side, which firing compares to hold fire on friends.
 */
#pragma once
#include "Combat/CountryOwner.h"

struct OwnerComponent {
    CountryOwner owner = CountryOwner::Unknown;
};
