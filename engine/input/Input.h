#pragma once
// Input state for the current frame: keys, mouse buttons, pointer, wheel and touches.
//
// Each frame the loop calls BeginFrame (which ends the previous frame's "this frame" flags and
// moves touches on) and then its InputSource's Pump. A key pressed and released within one frame
// is seen as both down and up in that frame, and not held.
//
// Positions are in pixels with the origin at the bottom-left corner of the screen: x grows to
// the right, y upwards; the bottom-left pixel is (0, 0), the top-right (width - 1, height - 1).
#include <array>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

namespace eng {

class Input {
public:
    static constexpr int kMouseButtonCount = 3;

    static Input& Default();

    void BeginFrame();
    void Apply(const InputEvent& event);

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;

    // 0 left, 1 right, 2 middle; other numbers are never pressed.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    float2 mousePosition() const { return mousePosition_; }
    // Wheel movement this frame.
    float2 mouseScrollDelta() const { return mouseScrollDelta_; }

    // Touches in the order they began. An index out of range gives a default Touch.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int index) const;

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct TouchState {
        Touch touch;
        TouchPhase endsAs = TouchPhase::Ended;
        bool endPending = false;  // lifted in the frame it began: ends next frame
    };

    static void Press(ButtonState& state);
    static void Release(ButtonState& state);
    TouchState* FindActiveTouch(int fingerId);
    void MoveTouch(TouchState& state, float2 position);
    void EndTouch(TouchState& state, TouchPhase phase);

    std::array<ButtonState, static_cast<std::size_t>(KeyCode::Count)> keys_{};
    std::array<ButtonState, kMouseButtonCount> mouseButtons_{};
    float2 mousePosition_{0.0f};
    float2 mouseScrollDelta_{0.0f};
    std::vector<TouchState> touches_;
};

}  // namespace eng
