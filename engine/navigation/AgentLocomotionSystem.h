#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"

namespace eng {

// Default locomotion for agents without custom locomotion: stops on arrival, accelerates the
// velocity towards the force at the agent's speed (braking on the approach when auto braking is
// on), turns the agent to face its velocity and moves it, never past its stopping distance.
class AgentLocomotionSystem : public SystemBase {
public:
    using UpdateInGroup = AgentLocomotionSystemGroup;
    // An agent this close to its stopping distance has arrived.
    static constexpr float ArrivalTolerance = 0.001f;
    // Below this speed an agent does not move.
    static constexpr float MinimumSpeed = 0.001f;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery agents_;
};

}  // namespace eng
