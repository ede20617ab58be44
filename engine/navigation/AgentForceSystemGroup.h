#pragma once
#include "engine/navigation/AgentPathingSystemGroup.h"

namespace eng {

// Adjustments of the seeking force (separation from other agents).
class AgentForceSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = AgentSystemGroup;
    using UpdateAfter = TypeList<AgentPathingSystemGroup>;
};

}  // namespace eng
