#pragma once
// Turns scaled frame time into a whole number of fixed simulation steps, keeping the remainder
// for later frames.
//
// A frame may run at most maxStepsPerFrame steps (8 by default). Time beyond that is dropped,
// so after a long hitch the simulation falls behind real time instead of trying to catch up:
// catching up would make the next frame longer still, and so on without end.
namespace eng {

class FixedStepAccumulator {
public:
    static constexpr int kDefaultMaxStepsPerFrame = 8;

    explicit FixedStepAccumulator(double stepSeconds = 1.0 / 60.0,
                                  int maxStepsPerFrame = kDefaultMaxStepsPerFrame);

    // Adds a frame's scaled time; returns how many fixed steps to run this frame.
    int Advance(double scaledFrameSeconds);

    double step() const { return step_; }
    int maxStepsPerFrame() const { return maxSteps_; }
    // Accumulated time not yet consumed by a step, in [0, step).
    double remainder() const { return accumulated_; }
    void Reset() { accumulated_ = 0.0; }

private:
    double step_;
    int maxSteps_;
    double accumulated_ = 0.0;
};

}  // namespace eng
