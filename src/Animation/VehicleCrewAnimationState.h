#pragma once
#include <cstdint>

// Clip ids of every crew figure model, in the order its clips are baked.
enum class VehicleCrewAnimationState : int32_t { Idle = 0, Dying = 1 };
