#pragma once
#include <cstdint>

namespace eng {

// Where an animator is: the clip playing and, during a crossfade, the clip it fades out of.
// Owned by the animator update; the renderer samples it.
struct AnimatorPlayback {
    int32_t currentClip = 0;
    float currentTime = 0;      // seconds into the current clip
    int32_t previousClip = -1;  // -1 when no crossfade runs
    float previousTime = 0;
    float currentWeight = 1;    // of the current clip; the previous one has the rest
    float transitionTime = 0;
    float blendFactor = 0;
    float speedFactor = 1;
    bool stopped = false;
    bool holding = false;  // a non-looping clip standing on its last frame
};

}  // namespace eng
