#pragma once
#include <string>
#include <vector>

#include "engine/scene/StructType.h"

namespace eng {

// One track of a clip, as content writes it: the object it moves, by its path below the
// animated model's object ("" for that object itself), and its keys, each a time in seconds
// followed by the value:
//   { "object": "Body/LeftArm", "rotation": [[0, -25, 0, 0], [0.3, 25, 0, 0]] }
// `position` keys [t, x, y, z] (local position), `rotation` keys [t, x, y, z] (local Euler
// degrees), `scale` keys [t, s] (uniform). A channel without keys stays as the object stands.
struct AnimationTrackDefinition {
    std::string object;
    std::vector<std::vector<float>> position;
    std::vector<std::vector<float>> rotation;
    std::vector<std::vector<float>> scale;

    static void Describe(StructType<AnimationTrackDefinition>& t) {
        t.Field("object", &AnimationTrackDefinition::object);
        t.Field("position", &AnimationTrackDefinition::position);
        t.Field("rotation", &AnimationTrackDefinition::rotation);
        t.Field("scale", &AnimationTrackDefinition::scale);
    }
};

}  // namespace eng
