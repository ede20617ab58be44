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
        if (movement.isStoped && entitiesWithPositions.HasComponent(weapon.TargetEnemy) &&
            !deadEntities.HasComponent(weapon.TargetEnemy) && !eng::Animator::IsSameClip(control, firing))
            RunAnimationRequest(control, state, firing);
    }
};
