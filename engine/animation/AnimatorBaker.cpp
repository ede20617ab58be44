/*
 * Turns an authored animator into runtime components: default control, state and playback, a
 * buffer of clip lengths and loop flags, and, where there is something to pose, a clip set holding
 * parts and keys. Folding and baking both take the part list from ClipSetBuilder::Parts, so they
 * number the parts alike.
 */
#include "engine/animation/AnimatorBaker.h"

#include <cmath>
#include <string>

#include "engine/animation/AnimatorClip.h"
#include "engine/animation/AnimatorControl.h"
#include "engine/animation/AnimatorControlState.h"
#include "engine/animation/AnimatorPlayback.h"
#include "engine/animation/AnimatorPose.h"
#include "engine/animation/BakedClipSet.h"
#include "engine/animation/ClipSetBuilder.h"

namespace eng {

void AnimatorBaker::FoldObjects(const AnimatorAuthoring& authoring) {
    const std::vector<const GameObject*> parts = ClipSetBuilder::Parts(GetGameObject(), authoring);
    // Part 0 is left unfolded; every other object is folded under its index in the list.
    for (size_t i = 1; i < parts.size(); ++i) Fold(*parts[i], int32_t(i));
}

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
        // Added even after the warning: a clip's id is its position, and skipping one would shift
        // all later ids.
        clips.Add(baked);
    }

    // The figure: parts at rest, then every clip's keys.
    const GameObject& model = GetGameObject();
    const std::vector<const GameObject*> parts = ClipSetBuilder::Parts(model, authoring);
    bool anyTrack = false;
    for (const auto& clip : authoring.clips) anyTrack = anyTrack || !clip.tracks.empty();
    BakedClipSet set = ClipSetBuilder::Build(model, authoring, [this](const std::string& m) { Warn(m); });
    // With no tracks and a single part there is nothing to move, so the entity gets no
    // AnimatorPose.
    if (anyTrack || parts.size() > 1) AddComponent(e, AnimatorPose{BakedClipSet::Intern(std::move(set))});
}

}  // namespace eng
