#pragma once
// One change of input state, as a source reports it. Sources translate their platform's events
// into these and Input applies them; tests and the headless runner write them by hand.
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace eng {

struct InputEvent {
    enum class Type {
        KeyDown, KeyUp,
        MouseButtonDown, MouseButtonUp, MouseMove, Scroll,
        TouchBegin, TouchMove, TouchEnd, TouchCancel,
        ReleaseAll,  // focus lost: every held key and button goes up, touches are canceled
    };

    Type type = Type::ReleaseAll;
    KeyCode key = KeyCode::None;
    int button = 0;        // 0 left, 1 right, 2 middle
    int fingerId = 0;
    float2 value{0.0f};    // a position in pixels (origin bottom left), or the scroll amount

    static InputEvent KeyDown(KeyCode key) { return {Type::KeyDown, key, 0, 0, {}}; }
    static InputEvent KeyUp(KeyCode key) { return {Type::KeyUp, key, 0, 0, {}}; }
    static InputEvent MouseButtonDown(int button) { return {Type::MouseButtonDown, KeyCode::None, button, 0, {}}; }
    static InputEvent MouseButtonUp(int button) { return {Type::MouseButtonUp, KeyCode::None, button, 0, {}}; }
    static InputEvent MouseMove(float2 position) { return {Type::MouseMove, KeyCode::None, 0, 0, position}; }
    // y is positive away from the user, x to the right.
    static InputEvent Scroll(float2 amount) { return {Type::Scroll, KeyCode::None, 0, 0, amount}; }
    static InputEvent TouchBegin(int fingerId, float2 position) {
        return {Type::TouchBegin, KeyCode::None, 0, fingerId, position};
    }
    static InputEvent TouchMove(int fingerId, float2 position) {
        return {Type::TouchMove, KeyCode::None, 0, fingerId, position};
    }
    static InputEvent TouchEnd(int fingerId, float2 position) {
        return {Type::TouchEnd, KeyCode::None, 0, fingerId, position};
    }
    static InputEvent TouchCancel(int fingerId) { return {Type::TouchCancel, KeyCode::None, 0, fingerId, {}}; }
    static InputEvent ReleaseAll() { return {Type::ReleaseAll, KeyCode::None, 0, 0, {}}; }
};

}  // namespace eng
