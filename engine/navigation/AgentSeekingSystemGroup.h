#pragma once
#include "engine/navigation/AgentSystemGroup.h"

namespace eng {

// Where each agent wants to go: its force and remaining distance.
class AgentSeekingSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = AgentSystemGroup;
    static constexpr bool OrderFirst = true;
};

}  // namespace eng
