#pragma once
#include <cstdint>
#include <vector>

#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentForceSystemGroup.h"
#include "engine/navigation/AgentShape.h"

namespace eng {

// Keeps moving agents without custom locomotion from piling up on one another: for each agent it
// overlaps, an agent's seeking force loses the part that presses into that agent and gains a light
// push away from it. Every agent counts as a neighbour, stopped and custom ones included; agents
// meet only agents of their own shape type, measured in their plane of motion.
class AgentSeparationSystem : public SystemBase {
public:
    using UpdateInGroup = AgentForceSystemGroup;
    // Force added per unit of overlap (full overlap of two agents pushes by this much).
    static constexpr float SeparationWeight = 0.5f;

    void OnCreate() override;
    void OnUpdate() override;

    // One agent of the neighbour snapshot.
    struct Neighbour {
        Entity entity;
        float2 position;
        float radius;
    };
    // Agents sorted by cell, each cell's run in query order; rebuilt each step.
    struct CellEntry {
        uint64_t key;
        int32_t index;
    };

private:
    EntityQuery movers_;
    EntityQuery everyone_;
    std::vector<Neighbour> neighbours_;
    std::vector<CellEntry> cells_;
};

}  // namespace eng
