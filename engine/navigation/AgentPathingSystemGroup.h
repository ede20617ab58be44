#pragma once
#include "engine/navigation/AgentSeekingSystemGroup.h"

namespace eng {

// Room for path following between seeking and the forces; the battlefield is open ground, so the
// engine puts nothing here and agents head straight for their destination.
class AgentPathingSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = AgentSystemGroup;
    using UpdateAfter = TypeList<AgentSeekingSystemGroup>;
};

}  // namespace eng
