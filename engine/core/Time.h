/*
 * Holds no state of its own: apart from the constant fixedDeltaTime, each call goes to the one
 * TimeState that TimeState::Default() returns, so a clock made separately, as in a test, does not
 * show here.
 */
#pragma once
// Shorthand for the default frame clock, for scene scripts: Time::deltaTime(), Time::SetTimeScale(0).
#include "engine/core/TimeState.h"

namespace eng {

class Time {
public:
    static float timeScale() { return TimeState::Default().timeScale(); }
    // timeScale() returns the new scale at once, while deltaTime() keeps the value worked out by
    // the last BeginFrame.
    static void SetTimeScale(float scale) { TimeState::Default().SetTimeScale(scale); }
    static float deltaTime() { return TimeState::Default().deltaTime(); }
    static float unscaledDeltaTime() { return TimeState::Default().unscaledDeltaTime(); }
    static double time() { return TimeState::Default().time(); }
    static double unscaledTime() { return TimeState::Default().unscaledTime(); }
    static double realtimeSinceStartup() { return TimeState::Default().realtimeSinceStartup(); }
    static std::uint64_t frameCount() { return TimeState::Default().frameCount(); }
    static constexpr float fixedDeltaTime() { return TimeState::fixedDeltaTime(); }
};

}  // namespace eng
