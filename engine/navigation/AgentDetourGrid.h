#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/navigation/AgentFootprint.h"

namespace eng {

// The way-round search of one agent: a grid over the ground between the agent and its goal,
// cells blocked where a body comes within the agent's room, and A* from the agent's cell towards
// the goal's (or as near it as the bodies allow). Kept per worker thread for its storage.
class AgentDetourGrid {
public:
    // Grid cell edge, world units; the grid grows its cells to stay within MaxCells a side.
    static constexpr float CellSize = 1.0f;
    static constexpr int32_t MaxCells = 96;
    // Ground searched beyond the agent and its destination, world units.
    static constexpr float Margin = 12.0f;

    // Takes the storage of the largest grid at once, so no search grows it on the way.
    AgentDetourGrid();

    // The next point on the shortest way round `bodies`, or false when there is none to take.
    // The order of the bodies does not matter.
    bool FindWaypoint(const float2& from, const float2& goal, float room, const std::vector<AgentFootprint>& bodies,
                      float2& waypoint);

private:
    // Cells are stored with a ring of blocked cells round the grid, so a neighbour needs no
    // bounds test. Index (y + 1) * width + x + 1 sorts as y * nx + x does.
    std::vector<uint8_t> blocked_;
    std::vector<uint8_t> closed_;
    std::vector<float> cost_;
    std::vector<int32_t> parent_;
    std::vector<uint64_t> open_;
    std::vector<int32_t> path_;
    std::vector<float> columnX_;  // per column, its cells' centre x
    std::vector<float> rowY_;     // per row, its cells' centre y
};

}  // namespace eng
