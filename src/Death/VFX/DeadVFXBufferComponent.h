#pragma once
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/Entity.h"

// One death-effect template of a unit, spawned once where it dies.
struct DeadVFXBufferComponent : eng::IBufferElementData {
    eng::Entity value;
};

ECS_ENTITY_FIELDS(DeadVFXBufferComponent, value);
