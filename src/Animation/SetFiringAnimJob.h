#pragma once
#include "Animation/AnimationRequest.h"
#include "Animation/InfantryAnimationState.h"
#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Only whether the target lives is looked at: not its distance, side or line of sight.
struct SetFiringAnimJob {
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;

    void Execute(eng::AnimatorControl& control, eng::AnimatorControlState& state, const WeaponComponent& weapon,
                 const TargetMovementComponent& movement) const {
        constexpr int firing = int(InfantryAnimationState::Firing);
        // The clip is tested before the target's two look-ups, which wait on its entity record.
        if (movement.isStoped && !eng::Animator::IsSameClip(control, firing) &&
            entitiesWithPositions.HasComponent(weapon.TargetEnemy) && !deadEntities.HasComponent(weapon.TargetEnemy))
            RunAnimationRequest(control, state, firing);
    }
};
