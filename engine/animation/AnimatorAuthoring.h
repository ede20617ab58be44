#pragma once
#include <string>
#include <vector>

#include "engine/animation/AnimationClipDefinition.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// "Animator": on an animated model's object. The clips' order gives their ids; the animator
// starts in clip 0. The objects the clips' tracks name become the model's parts, drawn where
// the clip puts them; `anchors` names, in the order of the model's anchor enumeration, the part
// each anchor follows; `blend` is how long, in seconds, the drawn figure takes to go over from
// one clip to the next.
class AnimatorAuthoring : public Script {
public:
    std::vector<AnimationClipDefinition> clips;
    std::vector<std::string> anchors;
    float blend = 0.15f;

    static void Describe(ScriptType<AnimatorAuthoring>& t) {
        t.Field("clips", &AnimatorAuthoring::clips);
        t.Field("anchors", &AnimatorAuthoring::anchors);
        t.Field("blend", &AnimatorAuthoring::blend);
    }
};

}  // namespace eng
