#pragma once
#include "engine/transforms/LocalToWorldSystem.h"
#include "engine/transforms/ParentSystem.h"
#include "engine/transforms/TransformComponents.h"
#include "engine/transforms/TransformSystemGroup.h"

namespace eng {

// Adds the transform update to a world.
inline void AddTransformSystems(World& world) {
    world.AddSystem<ParentSystem>();
    world.AddSystem<LocalToWorldSystem>();
}

}  // namespace eng
