#pragma once
// Frame clock. The game loop reports each frame's real duration through BeginFrame; nothing here
// reads a wall clock, so a headless run fed fixed frame times is deterministic.
#include <cstdint>

namespace eng {

class TimeState {
public:
    // The clock the game loop drives. Tests make their own instances.
    static TimeState& Default();

    // Starts a frame that lasted `unscaledFrameSeconds` of real time (negative or NaN counts as 0).
    void BeginFrame(double unscaledFrameSeconds);

    float timeScale() const { return timeScale_; }
    // Takes effect from the next BeginFrame; negative or NaN scales are taken as 0.
    void SetTimeScale(float scale);

    // This frame's duration: scaled by timeScale, and real.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }

    // Sums of the frames reported so far, this one included.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    // Same as unscaledTime: real time as the loop reports it, not read from a clock.
    double realtimeSinceStartup() const { return unscaledTime_; }

    // Frames begun so far; 0 before the first BeginFrame.
    std::uint64_t frameCount() const { return frameCount_; }

    static constexpr float fixedDeltaTime() { return 1.0f / 60.0f; }

private:
    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    std::uint64_t frameCount_ = 0;
};

}  // namespace eng
