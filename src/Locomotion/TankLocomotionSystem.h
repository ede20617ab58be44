#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"

// Tank driving, in the navigation locomotion stage of each fixed step (only while playing).
class TankLocomotionSystem : public eng::SystemBase {
public:
    using UpdateInGroup = eng::AgentLocomotionSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery query;
};
