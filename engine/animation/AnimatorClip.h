#pragma once
#include "engine/ecs/ComponentType.h"

namespace eng {

// One clip of a model's baked clip list; a clip id is the element's index.
struct AnimatorClip : IBufferElementData {
    float length = 0;  // seconds
    bool loop = false;
};

}  // namespace eng
