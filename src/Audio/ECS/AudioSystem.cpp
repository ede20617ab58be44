#include "Audio/ECS/AudioSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/UnitComponent.h"
#include "Helpers/MainCamera.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

void AudioSystem::OnCreate() {
    voicedDead_ = eng::QueryBuilder()
                      .WithAll<UnitComponent, DeadTag, eng::Managed<eng::AudioSource>>()
                      .Build(GetEntityManager());
}

void AudioSystem::OnUpdate() {
    // Shots and deaths are heard from the main camera, wherever the player has moved it.
    if (auto* camera = dynamic_cast<MainCamera*>(IMainCamera::Main())) {
        const eng::Camera view = camera->GetCamera();
        eng::AudioMixer::Default().SetListener(view.position, eng::math::rotate(view.rotation, eng::float3(1, 0, 0)));
    } else {
        eng::AudioMixer::Default().ClearListener();
    }
    eng::AudioMixer::Default().Update();

    auto& em = GetEntityManager();
    // Dead units stay in the world; only the ones still holding a sound source are looked at,
    // taken in the order of all dead units (the narrower query keeps their order).
    if (voicedDead_.IsEmpty()) return;
    silenced_.clear();
    voicedDead_.ForEachChunk([&](eng::Chunk& chunk, int) {
        silenced_.insert(silenced_.end(), chunk.Entities(), chunk.Entities() + chunk.count);
    });
    for (eng::Entity e : silenced_) em.RemoveComponentObject<eng::AudioSource>(e);
}
