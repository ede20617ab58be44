#pragma once
#include "engine/ecs/Ecs.h"

namespace eng {

// The physics stage: last in each fixed step, after the navigation stages.
class PhysicsSystemGroup : public ComponentSystemGroup {
public:
    using UpdateInGroup = FixedStepSimulationSystemGroup;
    static constexpr bool OrderLast = true;
};

}  // namespace eng
