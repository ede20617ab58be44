#pragma once
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/Entity.h"

// Element i is the template entity of placeable unit i (the same index as in UnitsSpawner's list).
struct UnitBufferComponent : eng::IBufferElementData {
    eng::Entity value;
};

ECS_ENTITY_FIELDS(UnitBufferComponent, value);
