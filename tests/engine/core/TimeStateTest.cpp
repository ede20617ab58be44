/*
 * Checks how frame lengths turn into game time and into fixed simulation steps. TimeState is fed
 * hand-picked frames and scales and its clocks are read after the last one. FixedStepAccumulator
 * is compared frame by frame, because the remainder of one frame decides the step count of the
 * next.
 */
#include "engine/core/TimeState.h"

#include <gtest/gtest.h>

#include "engine/core/FixedStepAccumulator.h"

#include <cmath>
#include <vector>

namespace eng {
namespace {

// Each frame uses the scale in force when it begins, 1 at first: 0.5 * 1 + 0.5 * 0.5 + 0.5 * 0
// gives 0.75 scaled seconds.
TEST(TimeStateTest, ScaleAppliesToScaledTimeOnly) {
    TimeState time;
    time.BeginFrame(0.5);
    time.SetTimeScale(0.5f);
    time.BeginFrame(0.5);
    time.SetTimeScale(0.0f);
    time.BeginFrame(0.5);

    EXPECT_FLOAT_EQ(time.deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(time.time(), 0.75);
    EXPECT_DOUBLE_EQ(time.unscaledTime(), 1.5);
    EXPECT_DOUBLE_EQ(time.realtimeSinceStartup(), 1.5);
    EXPECT_EQ(time.frameCount(), 3u);
}

TEST(TimeStateTest, BadInputsCountAsZero) {
    TimeState time;
    time.SetTimeScale(-2.0f);
    EXPECT_EQ(time.timeScale(), 0.0f);
    time.SetTimeScale(NAN);
    EXPECT_EQ(time.timeScale(), 0.0f);
    time.SetTimeScale(1.0f);
    // Neither frame adds time, yet both are counted.
    time.BeginFrame(-1.0);
    time.BeginFrame(NAN);
    EXPECT_EQ(time.unscaledTime(), 0.0);
    EXPECT_EQ(time.frameCount(), 2u);
}

struct StepCase {
    const char* name;
    std::vector<double> frames;
    std::vector<int> steps;
};

TEST(FixedStepAccumulatorTest, FrameTimesGiveStepCounts) {
    const double step = 1.0 / 60.0;
    const std::vector<StepCase> cases = {
        {"60 Hz", {step, step, step, step}, {1, 1, 1, 1}},
        {"30 Hz", {2 * step, 2 * step, 2 * step}, {2, 2, 2}},
        {"120 Hz", {step / 2, step / 2, step / 2, step / 2}, {0, 1, 0, 1}},
        {"144 Hz", {1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144}, {0, 0, 1, 0, 1, 0}},
        {"remainder carried", {0.75 * step, 0.75 * step, 0.75 * step, 0.75 * step}, {0, 1, 1, 1}},
        {"paused", {0.0, 0.0}, {0, 0}},
        {"hitch capped, backlog dropped", {0.5, step}, {8, 1}},
        {"negative ignored", {-1.0, step}, {0, 1}},
    };
    // A fresh accumulator keeps remainders from leaking between rows. With frames of 0.75 step the
    // total runs 0.75, 1.5, 1.25, 1.0, hence 0, 1, 1, 1.
    for (const StepCase& c : cases) {
        FixedStepAccumulator accumulator;
        std::vector<int> got;
        for (double frame : c.frames) got.push_back(accumulator.Advance(frame));
        EXPECT_EQ(got, c.steps) << c.name;
        EXPECT_LT(accumulator.remainder(), step) << c.name;
        EXPECT_GE(accumulator.remainder(), 0.0) << c.name;
    }
}

TEST(FixedStepAccumulatorTest, SixtyHertzNeverLosesAStepToRounding) {
    FixedStepAccumulator accumulator;
    const float frame = 1.0f / 60.0f;  // what a float frame timer reports
    // An extra step fails here just as a lost one does.
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(accumulator.Advance(frame), 1) << "frame " << i;
}

}  // namespace
}  // namespace eng
