/*
 * Resolves a unit's death-sound template to an entity and stores that reference on the unit's own
 * entity.
 */
#include "Audio/ECS/OnDeadAudioPlayerBaker.h"

#include "Audio/ECS/OnDeadAudioPlayComponent.h"

void OnDeadAudioPlayerBaker::Bake(const OnDeadAudioPlayerAuthoring& a) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
    eng::Entity sound = GetEntity(a.audioSourcePrefab, eng::TransformUsageFlags::Dynamic);
    AddComponent(e, OnDeadAudioPlayComponent{sound});
}
