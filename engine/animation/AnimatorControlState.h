#pragma once
#include <cstdint>

namespace eng {

enum class AnimatorControlStates : int32_t { Start = 0, Stop = 1, KeepCurrentState = 2 };

// Set to Start by every run request; the animator update acts on it and leaves KeepCurrentState.
struct AnimatorControlState {
    AnimatorControlStates value = AnimatorControlStates::Start;
};

}  // namespace eng
