#pragma once
#include <string>
#include <vector>

#include "engine/animation/AnimationTrackDefinition.h"
#include "engine/scene/StructType.h"

namespace eng {

// One entry of an "Animator" script's clip list, as content writes it:
//   { "name": "Walking", "length": 0.8, "loop": true, "tracks": [ ... ] }
// The tracks move the model's parts when it is drawn (see AnimationTrackDefinition).
struct AnimationClipDefinition {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    std::vector<AnimationTrackDefinition> tracks;

    static void Describe(StructType<AnimationClipDefinition>& t) {
        t.Field("name", &AnimationClipDefinition::name);
        t.Field("length", &AnimationClipDefinition::length);
        t.Field("loop", &AnimationClipDefinition::loop);
        t.Field("tracks", &AnimationClipDefinition::tracks);
    }
};

}  // namespace eng
