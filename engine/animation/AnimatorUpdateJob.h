/*
 * Passes one entity's animator components and its clip list to Animator::Update, together with the
 * delta time the job was made with.
 */
#pragma once
#include "engine/animation/Animator.h"
#include "engine/ecs/Ecs.h"

namespace eng {

struct AnimatorUpdateJob {
    float deltaTime = 0;

    void Execute(const AnimatorControl& control, AnimatorControlState& state, AnimatorPlayback& playback,
                 DynamicBuffer<AnimatorClip> clips) const {
        Animator::Update(playback, control, state, clips.AsSpan(), deltaTime);
    }
};

}  // namespace eng
