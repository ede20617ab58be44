#pragma once

namespace eng {

class BakedClipSet;

// Beside an animator: the model's parts and clip tracks, shared by every instance of the
// template. Read when drawing only; the simulation never looks at it.
struct AnimatorPose {
    const BakedClipSet* Clips = nullptr;
};

}  // namespace eng
