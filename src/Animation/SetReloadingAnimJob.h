/*
 * Requests the reloading clip for a unit that is stopped while its weapon reloads, unless the
 * control already has it. It must run after the firing setter, whose request it replaces.
 */
#pragma once
#include "Animation/AnimationRequest.h"
#include "Animation/InfantryAnimationState.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"

struct SetReloadingAnimJob {
    void Execute(eng::AnimatorControl& control, eng::AnimatorControlState& state, const WeaponComponent& weapon,
                 const TargetMovementComponent& movement) const {
        constexpr int reloading = int(InfantryAnimationState::Reloading);
        if (weapon.IsReloadingNow() && movement.isStoped && !eng::Animator::IsSameClip(control, reloading))
            RunAnimationRequest(control, state, reloading);
    }
};
