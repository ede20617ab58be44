#include "engine/audio/AudioSourceBaker.h"

#include <memory>

namespace eng {

void AudioSourceBaker::Bake(const AudioSourceAuthoring& authoring) {
    Entity e = GetEntity(TransformUsageFlags::Dynamic);
    auto source = std::make_shared<AudioSource>(authoring.MakeSource());
    if (authoring.clip.IsSet() && !source->Clip()) Warn("AudioSource clip '" + authoring.clip.path + "' cannot be played");
    AddComponentObject(e, std::move(source));
}

}  // namespace eng
