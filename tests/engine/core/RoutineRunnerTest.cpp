/*
 * Checks when RoutineRunner resumes its coroutines and when it frees their frames. The test acts
 * as the game loop: TimeState moves the clock, TickFrame resumes frame, time and operation waits,
 * and TickEndOfFrame resumes end-of-frame waits. Start runs a routine at once up to its first
 * wait. Routines report through a log or flag passed by reference, which therefore has to outlive
 * them, and a FrameProbe count shows how many coroutine frames still exist.
 */
#include "engine/core/RoutineRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

// Counts live instances; a routine keeps one as a local to show its frame was freed.
struct FrameProbe {
    int* alive;
    explicit FrameProbe(int* counter) : alive(counter) { ++*alive; }
    // A copy would lower the count twice for one increment.
    FrameProbe(const FrameProbe&) = delete;
    ~FrameProbe() { --*alive; }
};

class ManualOperation : public AsyncOperation {
public:
    bool done = false;
    bool isDone() const override { return done; }
    float progress() const override { return done ? 1.0f : 0.0f; }
};

class RoutineRunnerTest : public ::testing::Test {
protected:
    // One frame of the loop: the clock, the per-frame callbacks, then the two routine ticks.
    void Frame(double seconds = 1.0 / 60.0) {
        // The clock moves first, so the callback and both ticks see the new frame's number and
        // time.
        time.BeginFrame(seconds);
        if (update) update();
        runner.TickFrame();
        runner.TickEndOfFrame();
    }
    // Runs frames until `flag` is set; returns how many it took, or -1 after `limit`.
    int FramesUntil(const bool& flag, double seconds, int limit = 1000) {
        for (int n = 1; n <= limit; ++n) {
            Frame(seconds);
            if (flag) return n;
        }
        return -1;
    }

    // Declared before the runner: routines it still holds at teardown refer to them.
    TimeState time;
    std::vector<std::string> log;
    int alive = 0;  // FrameProbes alive
    std::function<void()> update;
    RoutineRunner runner{time};
};

Routine Steps(std::vector<std::string>& log, const TimeState& time) {
    log.push_back("start " + std::to_string(time.frameCount()));
    co_await NextFrame{};
    log.push_back("next " + std::to_string(time.frameCount()));
    co_await EndOfFrame{};
    log.push_back("end of frame " + std::to_string(time.frameCount()));
    co_await EndOfFrame{};  // waits from inside an end-of-frame tick: next frame's
    log.push_back("end of frame " + std::to_string(time.frameCount()));
}

TEST_F(RoutineRunnerTest, EachWaitResumesOnItsTick) {
    update = [&] {
        if (time.frameCount() == 1) runner.Start(Steps(log, time));  // started from a per-frame callback
    };
    // The routine starts in frame 1's callback, before that frame's tick, yet its NextFrame is not
    // met until frame 2. The first EndOfFrame, awaited in frame 2's TickFrame, resumes in that
    // same frame. The fourth frame shows that nothing follows.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "next 2", "end of frame 2", "end of frame 3"}));
    EXPECT_EQ(runner.RunningCount(), 0u);
}

Routine WaitThenFlag(float seconds, bool realtime, bool& done) {
    if (realtime)
        co_await WaitForSecondsRealtime{seconds};
    else
        co_await WaitForSeconds{seconds};
    done = true;
}

TEST_F(RoutineRunnerTest, RealTimeWaitKeepsItsPaceWhateverTheTimeScale) {
    for (float scale : {0.0f, 0.25f, 1.0f, 4.0f}) {
        // A clock and runner for each scale, so no time carries over. 0.5 s in steps of 0.125 s is
        // 4 frames, even at scale 0.
        TimeState clock;
        RoutineRunner local(clock);
        clock.SetTimeScale(scale);
        bool done = false;
        local.Start(WaitThenFlag(0.5f, true, done));
        int frames = 0;
        while (!done && frames < 100) {
            clock.BeginFrame(0.125);
            local.TickFrame();
            ++frames;
        }
        EXPECT_EQ(frames, 4) << "time scale " << scale;
    }
}

TEST_F(RoutineRunnerTest, ScaledWaitHaltsWhileTimeScaleIsZero) {
    bool done = false;
    runner.Start(WaitThenFlag(0.5f, false, done));
    // 200 frames at scale 0 add no scaled time, hence -1. At scale 2 a frame of 0.125 s counts as
    // 0.25 s, so the full 0.5 s takes 2 frames.
    time.SetTimeScale(0.0f);
    EXPECT_EQ(FramesUntil(done, 0.125, 200), -1);
    time.SetTimeScale(2.0f);
    EXPECT_EQ(FramesUntil(done, 0.125), 2);
}

TEST_F(RoutineRunnerTest, FloatWaitLengthsDoNotSlipAFrame) {
    bool done = false;
    runner.Start(WaitThenFlag(0.1f, false, done));  // 0.1f is a little more than six 1/60 s frames
    // A plain comparison would find six frames just short of 0.1f and resume on the seventh, so
    // the wait has to allow for that rounding.
    EXPECT_EQ(FramesUntil(done, 1.0 / 60.0), 6);
}

TEST_F(RoutineRunnerTest, ZeroWaitStillWaitsForTheNextFrame) {
    bool done = false;
    runner.Start(WaitThenFlag(0.0f, false, done));
    EXPECT_FALSE(done);
    // No BeginFrame comes before this tick, so the frame number has not moved. The frame of 0 s
    // below is enough, since a new frame is what counts here, not elapsed time.
    runner.TickFrame();  // same frame
    EXPECT_FALSE(done);
    EXPECT_EQ(FramesUntil(done, 0.0), 1);
}

// With depth 2 it awaits a child of depth 1, so with the parent there is a chain of three frames,
// each holding a probe.
Routine Child(std::vector<std::string>& log, int depth, int* alive) {
    FrameProbe probe(alive);
    log.push_back("child " + std::to_string(depth) + " begins");
    if (depth > 1) co_await Child(log, depth - 1, alive);
    co_await NextFrame{};
    log.push_back("child " + std::to_string(depth) + " ends");
}

Routine Parent(std::vector<std::string>& log, const TimeState& time, int* alive) {
    FrameProbe probe(alive);
    co_await Child(log, 2, alive);
    log.push_back("parent resumes in frame " + std::to_string(time.frameCount()));
    co_await WaitForSeconds{1000.0f};
    log.push_back("unreachable");
}

TEST_F(RoutineRunnerTest, ParentContinuesInTheTickItsChildFinishes) {
    runner.Start(Parent(log, time, &alive));
    EXPECT_EQ(alive, 3);
    // This frame ends child 1 and, in the same tick, takes child 2 on to its own NextFrame. The
    // next one ends child 2 and resumes the parent, whose 1000 s wait then keeps one probe alive.
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"child 2 begins", "child 1 begins", "child 1 ends", "child 2 ends",
                                             "parent resumes in frame 2"}));
    EXPECT_EQ(alive, 1);  // finished children are freed
}

TEST_F(RoutineRunnerTest, StoppingMidWaitFreesEveryFrameOfTheChain) {
    const RoutineHandle parent = runner.Start(Parent(log, time, &alive));
    const RoutineHandle other = runner.Start(Parent(log, time, &alive));
    EXPECT_EQ(alive, 6);

    // The handle names the outermost routine, and stopping it must free the nested frames too: 6 -
    // 3 = 3, with the other chain untouched.
    runner.Stop(parent);  // waiting inside its grandchild
    EXPECT_EQ(alive, 3);
    EXPECT_FALSE(runner.IsRunning(parent));
    EXPECT_TRUE(runner.IsRunning(other));

    runner.StopAll();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(runner.RunningCount(), 0u);
}

TEST_F(RoutineRunnerTest, DestroyingTheRunnerFreesItsRoutines) {
    {
        // The runner's destructor has to destroy the suspended frames, which in turn runs the
        // destructors of their probes.
        RoutineRunner owner(time);
        owner.Start(Parent(log, time, &alive));
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

Routine StopsItself(RoutineRunner& runner, RoutineHandle& self, std::vector<std::string>& log, int* alive) {
    FrameProbe probe(alive);
    co_await NextFrame{};
    // self is a reference because the body first runs inside Start, before the handle has been
    // assigned; by now it is set. A frame that is executing cannot be destroyed under itself, so
    // the body goes on and is freed at the next co_await.
    runner.Stop(self);
    log.push_back("runs on to its next wait");
    co_await NextFrame{};
    log.push_back("unreachable");
}

TEST_F(RoutineRunnerTest, RoutineStoppingItselfEndsAtItsNextWait) {
    RoutineHandle self;
    self = runner.Start(StopsItself(runner, self, log, &alive));
    Frame();
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"runs on to its next wait"});
    EXPECT_EQ(alive, 0);
}

// name is taken by value so that it is stored in the coroutine frame; a reference to the caller's
// temporary string would dangle after the first wait.
Routine Ticker(std::vector<std::string>& log, std::string name) {
    for (;;) {
        co_await NextFrame{};
        log.push_back(name);
    }
}

Routine Spawner(RoutineRunner& runner, std::vector<std::string>& log, RoutineHandle& victim) {
    co_await NextFrame{};
    runner.Stop(victim);  // later in this tick's order: it must not run
    runner.Start(Ticker(log, "spawned"));
    log.push_back("spawner");
}

TEST_F(RoutineRunnerTest, RoutinesStartAndStopOthersDuringATick) {
    RoutineHandle victim;
    // Started before the victim, so that its turn comes first in the tick. The ticker it spawns
    // has its first NextFrame met in frame 2, and is the one routine left: the spawner has
    // finished and the victim is stopped.
    runner.Start(Spawner(runner, log, victim));
    victim = runner.Start(Ticker(log, "victim"));
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"spawner", "spawned"}));
    EXPECT_EQ(runner.RunningCount(), 1u);
}

// Takes the operation by reference, so the caller must keep it alive while the routine waits.
Routine AwaitOperation(const ManualOperation& operation, bool& done) {
    co_await operation;
    done = true;
}

// The wait holds the only reference to the operation it awaits.
Routine AwaitShared(std::weak_ptr<ManualOperation>& watch, bool& done) {
    co_await [&] {
        auto operation = std::make_shared<ManualOperation>();
        // A weak pointer lets the test watch the operation without owning it.
        watch = operation;
        return operation;
    }();
    done = true;
}

TEST_F(RoutineRunnerTest, AsyncWaitResumesOnTheFirstTickItIsDone) {
    ManualOperation operation;
    bool done = false;
    runner.Start(AwaitOperation(operation, done));
    Frame();
    Frame();
    EXPECT_FALSE(done);
    operation.done = true;  // finished during a frame: that frame's tick resumes it
    // A tick without a new frame is enough here, unlike for NextFrame.
    runner.TickFrame();
    EXPECT_TRUE(done);

    bool immediate = false;
    runner.Start(AwaitOperation(operation, immediate));
    // An operation that is already done does not hold the routine up, so Start runs it to the end.
    EXPECT_TRUE(immediate);
}

TEST_F(RoutineRunnerTest, AwaitingASharedOperationKeepsItAlive) {
    std::weak_ptr<ManualOperation> watch;
    bool done = false;
    runner.Start(AwaitShared(watch, done));
    Frame();
    ASSERT_FALSE(watch.expired());
    // lock() gives a temporary owner that is gone when the statement ends, so it does not affect
    // the expired() check below.
    watch.lock()->done = true;
    Frame();
    EXPECT_TRUE(done);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace eng
