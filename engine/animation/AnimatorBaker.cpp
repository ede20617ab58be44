#include "engine/animation/AnimatorBaker.h"

#include <cmath>

#include "engine/animation/AnimatorClip.h"
#include "engine/animation/AnimatorControl.h"
#include "engine/animation/AnimatorControlState.h"
#include "engine/animation/AnimatorPlayback.h"

namespace eng {

void AnimatorBaker::Bake(const AnimatorAuthoring& authoring) {
    Entity e = GetEntity(TransformUsageFlags::Dynamic);
    AddComponent(e, AnimatorControl{});
    AddComponent(e, AnimatorControlState{});
    AddComponent(e, AnimatorPlayback{});
    DynamicBuffer<AnimatorClip> clips = AddBuffer<AnimatorClip>(e);
    if (authoring.clips.empty()) Warn("Animator has no clips; requests will be ignored");
    for (size_t i = 0; i < authoring.clips.size(); ++i) {
        const AnimationClipDefinition& clip = authoring.clips[i];
        AnimatorClip baked;
        baked.loop = clip.loop;
        if (std::isfinite(clip.length) && clip.length > 0) {
            baked.length = clip.length;
        } else {
            // A clip without a length shows its first frame only.
            Warn("Animator clip " + std::to_string(i) + " '" + clip.name + "' needs a length above 0 seconds");
        }
        clips.Add(baked);
    }
}

}  // namespace eng
