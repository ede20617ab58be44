#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformSystemGroup.h"

namespace eng {

// Applies every animator's control once a frame. The game places it among its own systems
// (after the systems that request clips for this frame); it only promises to run before the
// transform update.
class AnimatorSystem : public SystemBase {
public:
    using UpdateBefore = TypeList<TransformSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery animators_;
};

}  // namespace eng
