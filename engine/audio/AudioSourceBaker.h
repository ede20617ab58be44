#pragma once
#include "engine/audio/AudioSourceAuthoring.h"
#include "engine/scene/Baker.h"

namespace eng {

// Gives the object's entity a managed AudioSource companion made from the script's fields.
class AudioSourceBaker : public Baker<AudioSourceAuthoring> {
public:
    void Bake(const AudioSourceAuthoring& authoring) override;
};

}  // namespace eng
