#pragma once
// A pointer for headless runs and tests: queues mouse input on a ScriptedInputSource, one frame
// per step, in the pixel coordinates of Input (origin bottom left).
//
//   eng::ScriptedPointer pointer(input);
//   pointer.Click(*ui.ScreenRectOf(startButton));  // press in the next frame, release in the one after
//   loop.Frame(dt); loop.Frame(dt);                // the click is delivered in the second frame
#include <optional>

#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"

namespace eng {

class ScriptedInputSource;

class ScriptedPointer {
public:
    explicit ScriptedPointer(ScriptedInputSource& source) : source_(source) {}

    // The pixel a pointer aims at to hit the middle of `rect`.
    static float2 PixelAt(const UiRect& rect);

    void MoveTo(float2 pixel);
    // Moves there and presses the left button, in one frame.
    void Press(float2 pixel);
    void Release();
    // Press, then release in the following frame: two frames.
    void Click(float2 pixel);
    void Click(const UiRect& rect) { Click(PixelAt(rect)); }
    // Press at `from`, one frame moving to `to` while held, release there: three frames.
    void Drag(float2 from, float2 to);
    // The same with a finger.
    void Tap(float2 pixel, int fingerId = 0);

private:
    ScriptedInputSource& source_;
};

}  // namespace eng
