#pragma once
#include "Animation/AnimationRequest.h"
#include "Animation/VehicleCrewAnimationState.h"
#include "Combat/DeadTag.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Walks up from the figure, nearest ancestor first, to the first dead one or the root. The
// figure's own entity is not looked at.
struct SetVehicleCrewDyingAnimJob {
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<eng::Parent> entitiesWithParents;

    void Execute(eng::Entity entity, eng::AnimatorControl& control, eng::AnimatorControlState& state) const {
        eng::Parent link;
        if (!entitiesWithParents.TryGetComponent(entity, link)) return;
        if (AncestorDead(link.Value)) SetDying(control, state);
    }

    // Whether `p` or one of its ancestors is dead.
    bool AncestorDead(eng::Entity p) const {
        eng::Parent link;
        while (true) {
            if (deadEntities.HasComponent(p)) return true;
            if (!entitiesWithParents.TryGetComponent(p, link)) return false;
            p = link.Value;
        }
    }

    static void SetDying(eng::AnimatorControl& control, eng::AnimatorControlState& state) {
        constexpr int dying = int(VehicleCrewAnimationState::Dying);
        if (!eng::Animator::IsSameClip(control, dying)) RunAnimationRequest(control, state, dying);
    }
};
