#pragma once
#include "engine/physics/PhysicsSystemGroup.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

// Rebuilds the physics world each fixed step from every entity with a collider and a world
// matrix (templates left out). Every ray cast and overlap of the game reads this world.
class BuildPhysicsWorldSystem : public SystemBase {
public:
    using UpdateInGroup = PhysicsSystemGroup;
    void OnCreate() override;
    void OnUpdate() override;

    const PhysicsWorld& GetPhysicsWorld() const { return world_; }
    // Rebuilds now, outside the fixed step (e.g. after placing units by hand in a test).
    void Rebuild();

private:
    EntityQuery bodies_;
    PhysicsWorld world_;
    std::vector<PhysicsWorld::BodyRun> runs_;  // one per chunk, kept for its capacity
};

}  // namespace eng
