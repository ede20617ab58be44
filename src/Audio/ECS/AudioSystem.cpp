#include "Audio/ECS/AudioSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/UnitComponent.h"
#include "Helpers/MainCamera.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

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
    // Dead units stay in the world, so every one is looked at in every update.
    eng::EntityQuery dead = eng::QueryBuilder().WithAll<UnitComponent, DeadTag>().Build(em);
    std::vector<eng::Entity> entities = dead.ToEntityArray();
    for (eng::Entity e : entities)
        if (em.HasComponent<eng::Managed<eng::AudioSource>>(e)) em.RemoveComponentObject<eng::AudioSource>(e);
}
