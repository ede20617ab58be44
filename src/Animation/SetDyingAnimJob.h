/*
 * Requests the dying clip unless the control already has it, because a repeated request would
 * start it over.
 */
#pragma once
#include "Animation/AnimationRequest.h"
#include "Animation/InfantryAnimationState.h"

struct SetDyingAnimJob {
    void Execute(eng::AnimatorControl& control, eng::AnimatorControlState& state) const {
        constexpr int dying = int(InfantryAnimationState::Dying);
        if (!eng::Animator::IsSameClip(control, dying)) RunAnimationRequest(control, state, dying);
    }
};
