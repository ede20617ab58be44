/*
 * Feeds scripted events to Input frame by frame and checks what keys, mouse buttons, wheel and
 * touches report. Frame queues one list of events, begins the input frame and pumps the source, so
 * each call stands for one turn of the game loop. The tests separate state that lasts, such as
 * held keys and the pointer position, from state that lives for one frame, such as presses,
 * releases and scrolling. Touches get the closest look, since their phases can spill into the
 * following frame.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/ScriptedInputSource.h"

namespace eng {
namespace {

using E = InputEvent;

// Plays one frame per list through a scripted source, as the loop would.
class InputTest : public ::testing::Test {
protected:
    // BeginFrame has to come before Pump: it retires last frame's presses, releases and finished
    // touches, and the new events then apply on top. An empty list still advances a frame.
    void Frame(std::vector<InputEvent> events = {}) {
        source.QueueFrame(std::move(events));
        input.BeginFrame();
        source.Pump(input);
    }
    Input input;
    ScriptedInputSource source;
};

TEST_F(InputTest, DownAndUpLastOneFrameWhileHeldLastsUntilRelease) {
    struct Expect {
        bool held, down, up;
    };
    // Held is the state after all of a frame's events, while down and up record that a change
    // happened. A tap within one frame therefore reports down and up but not held.
    const std::vector<std::pair<std::vector<InputEvent>, Expect>> frames = {
        {{E::KeyDown(KeyCode::W)}, {true, true, false}},
        {{}, {true, false, false}},
        {{E::KeyDown(KeyCode::W)}, {true, false, false}},  // a second down while held is not a press
        {{E::KeyUp(KeyCode::W)}, {false, false, true}},
        {{}, {false, false, false}},
        {{E::KeyDown(KeyCode::W), E::KeyUp(KeyCode::W)}, {false, true, true}},  // a tap within a frame
        {{}, {false, false, false}},
    };
    int n = 0;
    for (const auto& [events, expect] : frames) {
        Frame(events);
        EXPECT_EQ(input.GetKey(KeyCode::W), expect.held) << "frame " << n;
        EXPECT_EQ(input.GetKeyDown(KeyCode::W), expect.down) << "frame " << n;
        EXPECT_EQ(input.GetKeyUp(KeyCode::W), expect.up) << "frame " << n;
        // S is never pressed, so this catches events that leak to another key.
        EXPECT_FALSE(input.GetKey(KeyCode::S)) << "frame " << n;
        ++n;
    }
}

TEST_F(InputTest, MouseButtonsPositionAndWheel) {
    // The two scroll events in one frame add up: 1 + 2 = 3.
    Frame({E::MouseMove({10.0f, 20.0f}), E::MouseButtonDown(1), E::Scroll({0.0f, 1.0f}), E::Scroll({0.0f, 2.0f})});
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    // A button that was never pressed simply reads as not held.
    EXPECT_FALSE(input.GetMouseButton(7));
    EXPECT_EQ(input.mousePosition(), float2(10.0f, 20.0f));
    EXPECT_EQ(input.mouseScrollDelta(), float2(0.0f, 3.0f));

    Frame({E::MouseButtonUp(1)});
    EXPECT_TRUE(input.GetMouseButtonUp(1));
    EXPECT_FALSE(input.GetMouseButton(1));
    EXPECT_EQ(input.mousePosition(), float2(10.0f, 20.0f));  // stays where it was
    // Scrolling is per frame, so a frame without wheel events reads zero, unlike the position
    // above.
    EXPECT_EQ(input.mouseScrollDelta(), float2(0.0f));
}

TEST_F(InputTest, TouchPhasesProgressFrameByFrame) {
    struct Expect {
        TouchPhase phase;
        float2 position, delta;
    };
    // Delta is measured from the previous frame's position over all moves of the frame: (100, 100)
    // to (120, 105) gives (20, 5). A move to the same spot counts as Stationary, and the final
    // lift still carries its own delta of (5, 0).
    const std::vector<std::pair<std::vector<InputEvent>, Expect>> frames = {
        {{E::TouchBegin(0, {100, 100})}, {TouchPhase::Began, {100, 100}, {0, 0}}},
        {{}, {TouchPhase::Stationary, {100, 100}, {0, 0}}},
        {{E::TouchMove(0, {110, 100}), E::TouchMove(0, {120, 105})}, {TouchPhase::Moved, {120, 105}, {20, 5}}},
        {{E::TouchMove(0, {120, 105})}, {TouchPhase::Stationary, {120, 105}, {0, 0}}},
        {{E::TouchEnd(0, {125, 105})}, {TouchPhase::Ended, {125, 105}, {5, 0}}},
    };
    int n = 0;
    for (const auto& [events, expect] : frames) {
        Frame(events);
        // Holds on the Ended frame too: a finished touch stays listed for that frame and is gone
        // in the next.
        ASSERT_EQ(input.touchCount(), 1) << "frame " << n;
        const Touch touch = input.GetTouch(0);
        EXPECT_EQ(touch.phase, expect.phase) << "frame " << n;
        EXPECT_EQ(touch.position, expect.position) << "frame " << n;
        EXPECT_EQ(touch.deltaPosition, expect.delta) << "frame " << n;
        ++n;
    }
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);  // out of range: a default touch, no crash
}

TEST_F(InputTest, TapWithinOneFrameIsSeenAsBeganThenEnded) {
    // Both touches begin and finish within one frame. The finish is held back a frame, so code
    // that polls phases gets to see Began first.
    Frame({E::TouchBegin(3, {5, 5}), E::TouchBegin(4, {50, 50}), E::TouchEnd(3, {5, 5}), E::TouchCancel(4)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    // No new events here; the Ended and Canceled phases are the ones held over from the frame
    // before.
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, TouchesKeepTheOrderTheyBeganIn) {
    Frame({E::TouchBegin(1, {1, 1}), E::TouchBegin(0, {2, 2})});
    // Finger 1 lifts while finger 2 lands. The ended touch keeps index 0 for this frame and the
    // new one goes to the end, so an index is not a finger id and can shift between frames.
    Frame({E::TouchEnd(1, {1, 1}), E::TouchBegin(2, {3, 3})});
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    EXPECT_EQ(input.GetTouch(2).fingerId, 2);
    Frame();
    // With finger 1 gone the others move down one index and keep their order.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);
}

TEST_F(InputTest, ReleaseAllLiftsEverythingHeld) {
    Frame({E::KeyDown(KeyCode::LeftShift), E::MouseButtonDown(0)});
    // The touch begins a frame before the release; in the same frame its cancellation would be
    // held back, as in the tap test.
    Frame({E::TouchBegin(0, {1, 1})});
    Frame({E::ReleaseAll()});
    EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(input.GetKey(KeyCode::LeftShift));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    // A forced release cancels touches instead of ending them, so it can be told apart from a
    // lifted finger.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, ScriptedSourcePlaysOneFramePerPumpAndThenNothing) {
    source.QueueFrame({E::KeyDown(KeyCode::P)});
    source.QueueFrame({});
    source.QueueFrame({E::KeyUp(KeyCode::P)});
    // Four pumps for three queued frames: the empty middle frame takes a pump of its own, and the
    // last pump finds nothing and changes nothing.
    const std::vector<bool> downs = {true, false, false, false};
    const std::vector<bool> helds = {true, true, false, false};
    for (std::size_t i = 0; i < downs.size(); ++i) {
        input.BeginFrame();
        source.Pump(input);
        EXPECT_EQ(input.GetKeyDown(KeyCode::P), downs[i]) << i;
        EXPECT_EQ(input.GetKey(KeyCode::P), helds[i]) << i;
    }
    EXPECT_EQ(source.QueuedFrames(), 0u);
}

}  // namespace
}  // namespace eng
