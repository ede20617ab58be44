#pragma once
#include <vector>

#include "engine/animation/AnimatorAuthoring.h"
#include "engine/scene/Baker.h"

namespace eng {

// Gives the object's entity an animator in clip 0 (blend 0, speed 1, start 0, state Start) and
// the model's clip list. The objects that the clips' tracks and the anchors name, and the
// objects between them and the model, are folded into the model's entity as its parts (their
// shapes bake there, on their part), and the parts with the clips' keys become the entity's
// AnimatorPose (see ClipSetBuilder).
class AnimatorBaker : public Baker<AnimatorAuthoring> {
public:
    void FoldObjects(const AnimatorAuthoring& authoring) override;
    void Bake(const AnimatorAuthoring& authoring) override;
};

}  // namespace eng
