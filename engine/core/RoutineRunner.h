#pragma once
// Owns routines and resumes them from the game loop, which calls TickFrame once per frame after
// the per-frame callbacks and TickEndOfFrame once at the end of the frame (see Routine.h for
// which wait resumes where). Frames are told apart by the runner's TimeState, so the loop's
// TimeState::BeginFrame comes first in each frame. Anything that owns routines holds a runner; destroying or stopping
// it frees the routines' frames, and with them everything their locals hold.
//
// Routines may start and stop routines, their own runner's included, while it ticks. A routine
// that stops itself, or is stopped while it runs, ends at its next wait. A runner must not be
// destroyed by one of its own routines while that routine runs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/TimeState.h"

namespace eng {

// Names a started routine; 0 is none. Stays valid (and harmless) after the routine ends.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {

struct RoutineRecord {
    RoutineRunner* runner = nullptr;
    std::uint64_t id = 0;
    Routine::Handle root;             // null once the routine has ended
    std::coroutine_handle<> waiting;  // the innermost routine of the chain, which is waiting
    RoutineWait wait;
    std::uint64_t frameStamp = 0;       // frame in which the wait began
    std::uint64_t endOfFrameStamp = 0;  // end-of-frame ticks before the wait began
    double until = 0.0;                 // scaled or unscaled time at which a timed wait is over
    bool running = false;
    bool stopped = false;
};

}  // namespace detail

class RoutineRunner {
public:
    explicit RoutineRunner(TimeState& time = TimeState::Default());
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine until its first wait; a routine that ends before waiting is not kept.
    RoutineHandle Start(Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll();

    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    void TickFrame();
    void TickEndOfFrame();

    TimeState& time() const { return time_; }

private:
    friend void detail::SuspendRoutine(detail::RoutineRecord*, std::coroutine_handle<>, detail::RoutineWait);

    bool ReadyInFrame(const detail::RoutineRecord& record) const;
    void Resume(detail::RoutineRecord& record);
    void Destroy(detail::RoutineRecord& record);
    void EndBusy();
    detail::RoutineRecord* Find(RoutineHandle handle) const;

    TimeState& time_;
    std::vector<std::unique_ptr<detail::RoutineRecord>> records_;
    std::uint64_t endOfFrameTicks_ = 0;
    int busy_ = 0;  // nonzero while records are being walked or resumed; ended ones are removed after
};

}  // namespace eng
