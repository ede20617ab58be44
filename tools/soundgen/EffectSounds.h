#pragma once
// The battle's effect sounds and the interface click, each a recipe of layers (a crack, a boom,
// a blast of filtered noise, a rumble, echoes off the field, debris) mixed into one clip.
#include <string>
#include <vector>

#include "Dsp.h"

namespace soundgen {

struct Sound {
    std::string file;  // under content/sounds
    Buffer samples;
};

std::vector<Sound> MakeEffectSounds();

}  // namespace soundgen
