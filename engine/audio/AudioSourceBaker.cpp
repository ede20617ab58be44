#include "engine/audio/AudioSourceBaker.h"

#include <memory>

#include "engine/audio/AudioSourceOneShot.h"

namespace eng {

void AudioSourceBaker::Bake(const AudioSourceAuthoring& authoring) {
    Entity e = GetEntity(TransformUsageFlags::Dynamic);
    auto source = std::make_shared<AudioSource>(authoring.MakeSource());
    if (authoring.clip.IsSet() && !source->Clip()) Warn("AudioSource clip '" + authoring.clip.path + "' cannot be played");
    // A template that is only this sound (a shot, a death): its instances go when the clip ends.
    const GameObject& object = GetGameObject();
    if (!object.Parent() && object.Children().empty() && object.Scripts().size() == 1) AddComponent(e, AudioSourceOneShot{});
    AddComponentObject(e, std::move(source));
}

}  // namespace eng
