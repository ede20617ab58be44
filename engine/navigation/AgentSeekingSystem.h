#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentSeekingSystemGroup.h"

namespace eng {

// Default seeking: points the force of every moving agent without custom locomotion straight at
// its destination, in the agent's plane of motion, and measures the distance left.
class AgentSeekingSystem : public SystemBase {
public:
    using UpdateInGroup = AgentSeekingSystemGroup;
    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery agents_;
};

}  // namespace eng
