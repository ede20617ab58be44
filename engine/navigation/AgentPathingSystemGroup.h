#pragma once
#include "engine/navigation/AgentSeekingSystemGroup.h"

namespace eng {

// Path following between seeking and the forces: open ground but for the bodies of vehicles and
// their wrecks, which agents find their way round (AgentDetourSystem).
class AgentPathingSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = AgentSystemGroup;
    using UpdateAfter = TypeList<AgentSeekingSystemGroup>;
};

}  // namespace eng
