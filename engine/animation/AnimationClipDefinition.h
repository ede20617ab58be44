#pragma once
#include <string>

#include "engine/scene/StructType.h"

namespace eng {

// One entry of an "Animator" script's clip list, as content writes it:
//   { "name": "Walking", "length": 0.8, "loop": true }
struct AnimationClipDefinition {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;

    static void Describe(StructType<AnimationClipDefinition>& t) {
        t.Field("name", &AnimationClipDefinition::name);
        t.Field("length", &AnimationClipDefinition::length);
        t.Field("loop", &AnimationClipDefinition::loop);
    }
};

}  // namespace eng
