#pragma once
#include "engine/math/Math.h"

namespace eng {

// A touch's phase in the current frame. Began and Ended are each seen for one frame; a touch
// that began and ended within one frame shows Began in it and Ended in the next.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;          // small and reused: the lowest id not held by another finger
    float2 position{0.0f};     // pixels, origin at the bottom left, like the mouse
    float2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace eng
