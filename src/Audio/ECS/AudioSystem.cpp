#include "Audio/ECS/AudioSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/UnitComponent.h"
#include "engine/audio/AudioSource.h"

void AudioSystem::OnUpdate() {
    auto& em = GetEntityManager();
    // Dead units stay in the world, so every one is looked at in every update.
    eng::EntityQuery dead = eng::QueryBuilder().WithAll<UnitComponent, DeadTag>().Build(em);
    std::vector<eng::Entity> entities = dead.ToEntityArray();
    for (eng::Entity e : entities)
        if (em.HasComponent<eng::Managed<eng::AudioSource>>(e)) em.RemoveComponentObject<eng::AudioSource>(e);
}
