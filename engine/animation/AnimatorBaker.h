#pragma once
#include "engine/animation/AnimatorAuthoring.h"
#include "engine/scene/Baker.h"

namespace eng {

// Gives the object's entity an animator in clip 0 (blend 0, speed 1, start 0, state Start) and
// the model's clip list.
class AnimatorBaker : public Baker<AnimatorAuthoring> {
public:
    void Bake(const AnimatorAuthoring& authoring) override;
};

}  // namespace eng
