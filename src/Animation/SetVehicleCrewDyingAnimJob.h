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
        eng::Entity p = link.Value;
        while (true) {
            if (deadEntities.HasComponent(p)) {
                constexpr int dying = int(VehicleCrewAnimationState::Dying);
                if (!eng::Animator::IsSameClip(control, dying)) RunAnimationRequest(control, state, dying);
                return;
            }
            if (!entitiesWithParents.TryGetComponent(p, link)) return;
            p = link.Value;
        }
    }
};
