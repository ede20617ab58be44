#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentSeekingSystemGroup.h"

// Tank steering, in the navigation seeking stage of each fixed step (in every game state).
class TankSeekingSystem : public eng::SystemBase {
public:
    using UpdateInGroup = eng::AgentSeekingSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery query;
};
