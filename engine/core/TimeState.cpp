/*
 * Advances the frame clock by adding up the reported durations twice, as given and multiplied by
 * the time scale.
 */
#include "engine/core/TimeState.h"

#include <cmath>

namespace eng {

TimeState& TimeState::Default() {
    static TimeState instance;
    return instance;
}

void TimeState::BeginFrame(double unscaledFrameSeconds) {
    if (!(unscaledFrameSeconds > 0.0)) unscaledFrameSeconds = 0.0;  // also catches NaN
    // A 0.02 s frame at scale 0.5 adds 0.01 to time_ and 0.02 to unscaledTime_.
    const double scaled = unscaledFrameSeconds * static_cast<double>(timeScale_);
    unscaledDeltaTime_ = static_cast<float>(unscaledFrameSeconds);
    deltaTime_ = static_cast<float>(scaled);
    unscaledTime_ += unscaledFrameSeconds;
    time_ += scaled;
    ++frameCount_;
}

void TimeState::SetTimeScale(float scale) {
    // NaN fails the comparison and infinity fails isfinite, so the stored scale is finite and not
    // negative.
    timeScale_ = (scale > 0.0f && std::isfinite(scale)) ? scale : 0.0f;
}

}  // namespace eng
