#pragma once
#include <vector>

#include "engine/animation/AnimationClipDefinition.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// "Animator": on an animated model's object. The clips' order gives their ids; the animator
// starts in clip 0.
class AnimatorAuthoring : public Script {
public:
    std::vector<AnimationClipDefinition> clips;

    static void Describe(ScriptType<AnimatorAuthoring>& t) { t.Field("clips", &AnimatorAuthoring::clips); }
};

}  // namespace eng
