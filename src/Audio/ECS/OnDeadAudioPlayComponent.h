#pragma once
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/Entity.h"

// The sound template instantiated where the unit dies.
struct OnDeadAudioPlayComponent {
    eng::Entity audioSourcePrefab;
};

ECS_ENTITY_FIELDS(OnDeadAudioPlayComponent, audioSourcePrefab);
