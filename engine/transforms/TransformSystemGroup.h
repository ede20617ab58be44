#pragma once
#include "engine/ecs/Ecs.h"

namespace eng {

// The transform update: last in the simulation group, after every game system.
class TransformSystemGroup : public ComponentSystemGroup {
public:
    static constexpr bool OrderLast = true;
};

}  // namespace eng
