#pragma once
#include <cstdint>

// The battle's result; it leaves Playing once per scene.
enum class GameStatus : int32_t {
    Playing = 0,
    Defeated = 1,
    Victory = 2,
};
