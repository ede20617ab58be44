/*
 * Turns pointer gestures into queued input frames, each gesture built from single-frame steps so
 * that press and release are seen in separate frames.
 */
#include "engine/ui/ScriptedPointer.h"

#include <cmath>

#include "engine/input/ScriptedInputSource.h"

namespace eng {

float2 ScriptedPointer::PixelAt(const UiRect& rect) {
    const float2 c = rect.Centre();
    // A centre between pixels goes to the lower one: 15.5 becomes 15.
    return {std::floor(c.x), std::floor(c.y)};
}

void ScriptedPointer::MoveTo(float2 pixel) { source_.QueueFrame({InputEvent::MouseMove(pixel)}); }

void ScriptedPointer::Press(float2 pixel) {
    // The move comes first, so the button goes down at the new place.
    source_.QueueFrame({InputEvent::MouseMove(pixel), InputEvent::MouseButtonDown(0)});
}

void ScriptedPointer::Release() { source_.QueueFrame({InputEvent::MouseButtonUp(0)}); }

void ScriptedPointer::Click(float2 pixel) {
    Press(pixel);
    Release();
}

void ScriptedPointer::Drag(float2 from, float2 to) {
    Press(from);
    MoveTo(to);
    Release();
}

void ScriptedPointer::Tap(float2 pixel, int fingerId) {
    source_.QueueFrame({InputEvent::TouchBegin(fingerId, pixel)});
    source_.QueueFrame({InputEvent::TouchEnd(fingerId, pixel)});
}

}  // namespace eng
