#pragma once
#include <cstdint>

// Whose side may be placed on a zone.
enum class SpawnZoneType : int32_t {
    Player = 0,
    Enemy = 1,
};
