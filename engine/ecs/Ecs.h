#pragma once
// Everything a system or job of the entity world needs.
#include "engine/ecs/ComponentLookup.h"
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/DynamicBuffer.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityCommandBuffer.h"
#include "engine/ecs/EntityJob.h"
#include "engine/ecs/EntityManager.h"
#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/JobSystem.h"
#include "engine/ecs/SystemBase.h"
#include "engine/ecs/World.h"
