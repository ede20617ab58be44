#pragma once
#include <cstdint>

// Clip ids of every infantry model, in the order its clips are baked.
enum class InfantryAnimationState : int32_t { Idle = 0, Walking = 1, Firing = 2, Reloading = 3, Dying = 4 };
