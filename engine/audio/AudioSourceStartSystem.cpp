#include "engine/audio/AudioSourceStartSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceStartedTag.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

void AudioSourceStartSystem::OnCreate() {
    newSources_ = QueryBuilder().WithAll<Managed<AudioSource>>().WithNone<AudioSourceStartedTag>().Build(GetEntityManager());
}

void AudioSourceStartSystem::OnUpdate() {
    if (newSources_.IsEmpty()) return;
    EntityManager& em = GetEntityManager();
    for (Entity e : newSources_.ToEntityArray()) {
        AudioSource* source = em.GetComponentObject<AudioSource>(e);
        if (!source || !source->playOnAwake) continue;
        // A shot or a death sounds from where it happens; the transform update has just run.
        if (em.HasComponent<LocalToWorld>(e)) source->SetPosition(em.GetComponentData<LocalToWorld>(e).Position());
        else if (em.HasComponent<LocalTransform>(e)) source->SetPosition(em.GetComponentData<LocalTransform>(e).Position);
        source->Play();
    }
    em.AddComponent<AudioSourceStartedTag>(newSources_);
}

}  // namespace eng
