#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsSystemGroup.h"

namespace eng {

// The navigation stages of each fixed step: seeking, pathing, force, locomotion, in that order,
// all before the physics stage rebuilds the world from where the agents ended up.
class AgentSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = FixedStepSimulationSystemGroup;
    using UpdateBefore = TypeList<PhysicsSystemGroup>;
    static constexpr bool OrderFirst = true;
};

}  // namespace eng
