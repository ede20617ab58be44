#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimatorAuthoring.h"
#include "engine/animation/BakedClipSet.h"

namespace eng {

class GameObject;

// Makes an animated model's BakedClipSet from its object tree and its "Animator" script: the
// parts (the objects the tracks and anchors name, and those between them and the model), their
// rest places, and every clip's keys. The animator baker uses it; so can anything that draws a
// template's tree as scene objects, sampling the set and placing each part's object by its path:
//   BakedClipSet set = ClipSetBuilder::Build(model, *model.GetScript<AnimatorAuthoring>(), warn);
//   set.SampleClip(0, seconds, local);          // local[i] is the pose of model.FindChild(set.NodePath(i))
class ClipSetBuilder {
public:
    // The model's parts in tree order (a part after its parent), the model's own object first;
    // at most BakedClipSet::MaxNodes. Names that match no object are left out.
    static std::vector<const GameObject*> Parts(const GameObject& model, const AnimatorAuthoring& authoring);
    // Bad keys, tracks naming no part and the like are reported through `warn` and left out.
    static BakedClipSet Build(const GameObject& model, const AnimatorAuthoring& authoring,
                              const std::function<void(const std::string&)>& warn);
};

}  // namespace eng
