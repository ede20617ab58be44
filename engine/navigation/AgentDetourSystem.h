#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentDetourGrid.h"
#include "engine/navigation/AgentNeighbourSnapshot.h"
#include "engine/navigation/AgentPathingSystemGroup.h"

namespace eng {

// Path finding round solid bodies (vehicles and their wrecks), in the pathing stage. While the
// straight way from a moving agent to its destination is blocked by a body, the agent heads for
// a waypoint on the shortest way round on a grid of the ground near it, and the force the
// seeking gave it turns that way (its length stays). Agents with an AgentPath take part, walkers
// and bodies alike; a body that holds the destination itself is no obstacle.
class AgentDetourSystem : public SystemBase {
public:
    using UpdateInGroup = AgentPathingSystemGroup;
    // Steps between two looks at the way, per agent; a way round found is followed longer, or
    // until its waypoint is reached.
    static constexpr int32_t ReplanSteps = 10;
    static constexpr int32_t DetourSteps = 30;
    // The search grid (see AgentDetourGrid).
    static constexpr float CellSize = AgentDetourGrid::CellSize;
    static constexpr int32_t MaxCells = AgentDetourGrid::MaxCells;
    static constexpr float Margin = AgentDetourGrid::Margin;
    // Room kept from bodies on top of the agent's own half width.
    static constexpr float Clearance = 0.25f;

    void OnCreate() override;
    void OnUpdate() override;

    // The agents as this step's pathing saw them, once: nothing moves an agent between the
    // pathing and the force stage, so separation takes this capture instead of its own.
    // Null when the pathing took none since the last call.
    const AgentNeighbourSnapshot* TakeSnapshot() {
        const bool fresh = fresh_;
        fresh_ = false;
        return fresh ? &snapshot_ : nullptr;
    }

    // One worker's way-round search and the bodies near it, kept for their storage; a cache line of
    // its own, as the bodies list is written body by body.
    struct alignas(64) WorkerSearch {
        AgentDetourGrid grid;
        std::vector<AgentFootprint> bodies;
    };

private:
    bool fresh_ = false;
    EntityQuery agents_;
    AgentNeighbourSnapshot snapshot_;
    std::vector<WorkerSearch> searches_;  // per worker slot
};

}  // namespace eng
