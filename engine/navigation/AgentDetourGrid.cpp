#include "engine/navigation/AgentDetourGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/navigation/OpenCellHeap.h"

namespace eng {

namespace {

// An open cell's estimate and coordinates in one number that sorts as (estimate, y * nx + x)
// does: the estimate is never negative, the bits of such floats sort as their values, and x
// stays below 2^16. The pop hands back the cell's coordinates with no division.
uint64_t OpenKey(float estimate, int32_t x, int32_t y) {
    return uint64_t(std::bit_cast<uint32_t>(estimate)) << 32 | uint32_t(y) << 16 | uint32_t(x);
}

}  // namespace

AgentDetourGrid::AgentDetourGrid() {
    const size_t cells = size_t(MaxCells + 2) * size_t(MaxCells + 2);
    blocked_.reserve(cells);
    closed_.reserve(cells);
    cost_.reserve(cells);
    parent_.reserve(cells);
    open_.reserve(cells);
    path_.reserve(cells);
    columnX_.reserve(size_t(MaxCells));
    rowY_.reserve(size_t(MaxCells));
}

bool AgentDetourGrid::FindWaypoint(const float2& from, const float2& goal, float room,
                                   const std::vector<AgentFootprint>& bodies, float2& waypoint) {
    const float2 lo = math::min(from, goal) - float2(Margin);
    const float2 hi = math::max(from, goal) + float2(Margin);
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    const float h = std::max(CellSize, extent / float(MaxCells));
    const int32_t nx = std::clamp(int32_t(std::ceil((hi.x - lo.x) / h)), 1, MaxCells);
    const int32_t ny = std::clamp(int32_t(std::ceil((hi.y - lo.y) / h)), 1, MaxCells);
    const int32_t width = nx + 2;
    const size_t cells = size_t(width) * size_t(ny + 2);
    auto index = [&](int32_t x, int32_t y) { return (y + 1) * width + x + 1; };
    auto centreOf = [&](int32_t x, int32_t y) { return lo + (float2(float(x), float(y)) + 0.5f) * h; };
    auto centre = [&](int32_t c) { return centreOf(c % width - 1, c / width - 1); };
    auto columnOf = [&](float v) { return std::clamp(int32_t(std::floor((v - lo.x) / h)), 0, nx - 1); };
    auto rowOf = [&](float v) { return std::clamp(int32_t(std::floor((v - lo.y) / h)), 0, ny - 1); };
    auto cellOf = [&](const float2& p) { return index(columnOf(p.x), rowOf(p.y)); };

    blocked_.assign(cells, 0);
    std::fill_n(blocked_.begin(), width, uint8_t(1));
    std::fill_n(blocked_.end() - width, width, uint8_t(1));
    for (int32_t y = 0; y < ny; ++y) blocked_[size_t(index(-1, y))] = blocked_[size_t(index(nx, y))] = 1;
    columnX_.resize(size_t(nx));
    for (int32_t x = 0; x < nx; ++x) columnX_[size_t(x)] = centreOf(x, 0).x;
    rowY_.resize(size_t(ny));
    for (int32_t y = 0; y < ny; ++y) rowY_[size_t(y)] = centreOf(0, y).y;
    for (const AgentFootprint& b : bodies) {
        const float reach = b.BoundingRadius() + room;
        const float2 c = b.Centre;
        if (c.x + reach < lo.x || c.x - reach > hi.x || c.y + reach < lo.y || c.y - reach > hi.y) continue;
        const int32_t x0 = columnOf(c.x - reach), x1 = columnOf(c.x + reach);
        const int32_t y0 = rowOf(c.y - reach), y1 = rowOf(c.y + reach);
        // A cell another body blocked already stays blocked, whatever this one says.
        b.MarkWithin(&columnX_[size_t(x0)], x1 - x0 + 1, &rowY_[size_t(y0)], y1 - y0 + 1, width, room,
                     &blocked_[size_t(index(x0, y0))]);
    }
    const int32_t startX = columnOf(from.x), startY = rowOf(from.y);
    const int32_t targetX = columnOf(goal.x), targetY = rowOf(goal.y);
    const int32_t start = index(startX, startY), target = index(targetX, targetY);
    blocked_[size_t(start)] = 0;

    closed_.assign(cells, 0);
    cost_.assign(cells, INFINITY);
    parent_.assign(cells, -1);
    auto estimate = [&](int32_t x, int32_t y) {
        const float dx = std::fabs(float(x - targetX)), dy = std::fabs(float(y - targetY));
        return std::max(dx, dy) + 0.41421356f * std::min(dx, dy);
    };
    // Least estimate first, the lower cell on a tie: one order on every thread.
    OpenCellHeap open(open_);
    cost_[size_t(start)] = 0.0f;
    open.Push(OpenKey(estimate(startX, startY), startX, startY));
    int32_t best = start;
    float bestLeft = estimate(startX, startY);
    uint8_t* const blocked = blocked_.data();
    float* const cost = cost_.data();
    int32_t* const parent = parent_.data();
    while (!open.Empty()) {
        const uint64_t key = open.Pop();
        const int32_t cx = int32_t(key & 0xffff), cy = int32_t((key >> 16) & 0xffff);
        const int32_t c = index(cx, cy);
        if (closed_[size_t(c)]) continue;
        closed_[size_t(c)] = 1;
        const float left = estimate(cx, cy);
        if (left < bestLeft) best = c, bestLeft = left;
        if (c == target) break;
        const float here = cost[c];
        const uint8_t* const around = blocked + c;
        const bool west = around[-1], east = around[1], north = around[-width], south = around[width];
        // Inlined: it runs up to eight times for every cell the search takes.
        auto relax = [&](int32_t dx, int32_t dy, float step) __attribute__((always_inline)) {
            const int32_t n = c + dy * width + dx;
            const float g = here + step;
            if (g < cost[n]) {
                cost[n] = g;
                parent[n] = c;
                open.Push(OpenKey(g + estimate(cx + dx, cy + dy), cx + dx, cy + dy));
            }
        };
        // The ring keeps every neighbour inside the storage; no cutting a blocked corner.
        if (!north) {
            if (!west && !around[-width - 1]) relax(-1, -1, 1.41421356f);
            relax(0, -1, 1.0f);
            if (!east && !around[-width + 1]) relax(1, -1, 1.41421356f);
        }
        if (!west) relax(-1, 0, 1.0f);
        if (!east) relax(1, 0, 1.0f);
        if (!south) {
            if (!west && !around[width - 1]) relax(-1, 1, 1.41421356f);
            relax(0, 1, 1.0f);
            if (!east && !around[width + 1]) relax(1, 1, 1.41421356f);
        }
    }
    // Towards the goal, or as near it as the bodies let the agent come.
    path_.clear();
    for (int32_t c = best; c >= 0; c = parent[c]) path_.push_back(c);
    if (path_.size() < 2) return false;
    std::reverse(path_.begin(), path_.end());
    // The farthest of the next cells in a free straight line from here.
    auto freeLine = [&](const float2& a, const float2& b) {
        const float length = math::length(b - a);
        const int32_t samples = int32_t(std::ceil(length / (0.5f * h)));
        for (int32_t i = 1; i <= samples; ++i)
            if (blocked[cellOf(a + (b - a) * (float(i) / float(samples)))]) return false;
        return true;
    };
    // The farthest first: the first free line found is the one to take.
    size_t chosen = 1;
    for (size_t k = std::min(path_.size() - 1, size_t(16)); k >= 2; --k)
        if (freeLine(from, centre(path_[k]))) {
            chosen = k;
            break;
        }
    waypoint = chosen + 1 == path_.size() && best == target ? goal : centre(path_[chosen]);
    return true;
}

}  // namespace eng
