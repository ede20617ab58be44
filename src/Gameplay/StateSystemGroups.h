#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformSystemGroup.h"

// The two groups the game states switch on and off as a whole. Systems that name neither run in
// every state.
class PreparationStateSystemGroup : public eng::ComponentSystemGroup {
public:
    using UpdateBefore = eng::TypeList<eng::TransformSystemGroup>;
};

class PlayingStateSystemGroup : public eng::ComponentSystemGroup {
public:
    using UpdateBefore = eng::TypeList<eng::TransformSystemGroup>;
};
