#pragma once
#include <vector>

#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"

// Hands the movement decisions (of the previous frame, as it runs before the decision) to the
// units' navigation agents, and keeps the agents of dead units stopped.
class MovementSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery AgentQuery;  // living and dead units with an agent
    // The units cut into batches for the workers, kept between frames for its capacity.
    struct AgentBatch {
        eng::Chunk* chunk;
        bool dead;
        int begin, end;
    };
    std::vector<AgentBatch> batches;
};
