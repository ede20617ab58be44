#pragma once
#include "Combat/TargetMovementComponent.h"
#include "engine/navigation/AgentBody.h"

// Hands a living unit's decision to its agent, every frame.
struct MoveJob {
    void Execute(eng::AgentBody& agent, const TargetMovementComponent& targetMovement) const {
        if (targetMovement.isStoped)
            agent.Stop();
        else
            agent.SetDestination(targetMovement.moveTargetPosition);
    }
};
