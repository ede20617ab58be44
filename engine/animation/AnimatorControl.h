#pragma once
#include <cstdint>

namespace eng {

// What the game asks of an animator: the clip to play (its index in the model's clip list) and
// how to get there. Written by run requests, applied by the animator update.
struct AnimatorControl {
    int32_t clipIndex = 0;
    float blendFactor = 0;
    float speedFactor = 1;
    float startTimeNormalized = 0;  // where a newly requested clip begins, 0..1 of its length
    float transitionTime = 0;       // seconds of crossfade into a newly requested clip
};

}  // namespace eng
