#pragma once
#include "engine/navigation/AgentForceSystemGroup.h"

namespace eng {

// Turns forces into velocity, rotation and movement. Switched off as a whole while the game
// wants agents to hold still (seeking keeps running).
class AgentLocomotionSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = AgentSystemGroup;
    using UpdateAfter = TypeList<AgentForceSystemGroup>;
    static constexpr bool OrderLast = true;
};

}  // namespace eng
