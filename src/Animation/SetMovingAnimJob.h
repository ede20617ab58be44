/*
 * Requests the walking clip for a unit that is not stopped, unless the control already has it; a
 * stopped unit is left on its current clip.
 */
#pragma once
#include "Animation/AnimationRequest.h"
#include "Animation/InfantryAnimationState.h"
#include "Combat/TargetMovementComponent.h"

struct SetMovingAnimJob {
    void Execute(eng::AnimatorControl& control, eng::AnimatorControlState& state,
                 const TargetMovementComponent& movement) const {
        constexpr int walking = int(InfantryAnimationState::Walking);
        if (!movement.isStoped && !eng::Animator::IsSameClip(control, walking))
            RunAnimationRequest(control, state, walking);
    }
};
