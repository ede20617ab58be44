#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentForceSystemGroup.h"
#include "engine/navigation/AgentNeighbourSnapshot.h"

namespace eng {

// Steers moving agents round one another. For each walker it overlaps, a walker's seeking force
// loses the part that presses into that walker and gains a light push away from it. Solid bodies
// (agents with custom locomotion: vehicles, wrecks among them) are skirted: a force pressing into
// one turns along its edge, so that agents go round a wreck instead of stalling against it.
// Walkers (agents on the default locomotion) meet walkers, stopped ones included, and bodies;
// bodies meet bodies only, and walkers make way for them (see AgentOverlapSystem). Both start
// to skirt a body a little before they touch it. Agents meet only agents of their own shape type,
// measured in their plane of motion.
class AgentSeparationSystem : public SystemBase {
public:
    using UpdateInGroup = AgentForceSystemGroup;
    // Force added per unit of overlap (full overlap of two agents pushes by this much).
    static constexpr float SeparationWeight = 0.5f;
    // Walkers start to skirt a body this far before they touch it.
    static constexpr float WalkerClearance = 0.3f;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery walkers_;
    EntityQuery bodies_;
    AgentNeighbourSnapshot snapshot_;
};

}  // namespace eng
