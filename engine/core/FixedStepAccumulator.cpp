#include "engine/core/FixedStepAccumulator.h"

#include <cmath>

namespace eng {

namespace {
// Frame times that are meant to be whole steps (1/60 s reported as 0.016666...) must not lose a
// step to rounding; a billionth of a step is far below anything a frame timer resolves.
constexpr double kStepTolerance = 1e-9;
}  // namespace

FixedStepAccumulator::FixedStepAccumulator(double stepSeconds, int maxStepsPerFrame)
    : step_(stepSeconds > 0.0 ? stepSeconds : 1.0 / 60.0),
      maxSteps_(maxStepsPerFrame > 0 ? maxStepsPerFrame : 1) {}

int FixedStepAccumulator::Advance(double scaledFrameSeconds) {
    if (scaledFrameSeconds > 0.0) accumulated_ += scaledFrameSeconds;  // ignores NaN and negatives
    const double tolerance = step_ * kStepTolerance;
    int steps = 0;
    while (accumulated_ + tolerance >= step_ && steps < maxSteps_) {
        accumulated_ -= step_;
        ++steps;
    }
    // Over the cap: drop the whole steps left over, keep the fraction.
    if (accumulated_ + tolerance >= step_) {
        accumulated_ = std::fmod(accumulated_, step_);
        if (accumulated_ + tolerance >= step_) accumulated_ = 0.0;  // fmod rounding just under a step
    }
    if (accumulated_ < 0.0) accumulated_ = 0.0;
    return steps;
}

}  // namespace eng
