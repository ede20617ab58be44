#pragma once
#include <cstdint>

// The kind of a unit. As a weapon's preferred target kind, Unknown means no preference.
enum class UnitType : int32_t {
    Unknown = 0,
    Infantry = 1,
    Vehicle = 2,
    DefensiveStructure = 3,
};
