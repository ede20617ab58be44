#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"
#include "engine/navigation/AgentNeighbourSnapshot.h"

namespace eng {

// After every agent has moved in a step, moves agents out of what they overlap, stopped ones
// too. First solid bodies part from bodies: a moving body gives way to a standing one, two of a
// kind share the way. Then walkers part from walkers in the same way, a step at a time; last,
// walkers leave every body entirely, so that no walker ends a step inside a vehicle or a wreck.
// Each agent moves only itself, from a snapshot taken before the pass.
class AgentOverlapSystem : public SystemBase {
public:
    using UpdateInGroup = AgentLocomotionSystemGroup;
    // After the drive of every agent, the game's own locomotion included.
    static constexpr bool OrderLast = true;
    // Part of two walkers' overlap taken away per step, between them.
    static constexpr float WalkerRelaxation = 0.5f;
    // Rounds of leaving bodies, for a walker pushed from one body into another.
    static constexpr int BodyPasses = 2;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery walkers_;
    EntityQuery bodies_;
    AgentNeighbourSnapshot snapshot_;
    std::vector<uint8_t> moved_;
    std::vector<AgentNeighbourSnapshot::Body> refreshed_;
};

}  // namespace eng
