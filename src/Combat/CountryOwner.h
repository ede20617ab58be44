#pragma once
#include <cstdint>

// The side an entity fights for. Two entities are enemies exactly when these differ.
enum class CountryOwner : int32_t {
    Unknown = 0,
    Player = 1,
    Enemy = 2,
    Usa = 3,
    Ger = 4,
    Sov = 5,
    Eng = 6,
    Jap = 7,
    Fra = 8,
    Ita = 9,
};
