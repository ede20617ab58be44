#include "engine/audio/AudioSourceStartSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceStartedTag.h"

namespace eng {

void AudioSourceStartSystem::OnCreate() {
    newSources_ = QueryBuilder().WithAll<Managed<AudioSource>>().WithNone<AudioSourceStartedTag>().Build(GetEntityManager());
}

void AudioSourceStartSystem::OnUpdate() {
    if (newSources_.IsEmpty()) return;
    EntityManager& em = GetEntityManager();
    for (Entity e : newSources_.ToEntityArray())
        if (AudioSource* source = em.GetComponentObject<AudioSource>(e); source && source->playOnAwake) source->Play();
    em.AddComponent<AudioSourceStartedTag>(newSources_);
}

}  // namespace eng
