#pragma once
#include "engine/physics/BuildPhysicsWorldSystem.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

inline void AddPhysicsSystems(World& world) { world.AddSystem<BuildPhysicsWorldSystem>(); }

// The physics world of a world's physics stage.
inline const PhysicsWorld& GetPhysicsWorld(World& world) {
    return world.AddSystem<BuildPhysicsWorldSystem>().GetPhysicsWorld();
}

}  // namespace eng
