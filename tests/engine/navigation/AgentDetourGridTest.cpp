/*
 * Checks AgentDetourGrid::FindWaypoint against a plain A* search written out in full, over 600
 * random scenes from a fixed seed. The reference marks the cells that bodies block, searches from
 * the start cell towards the goal's, then picks a waypoint a straight walk ahead along the path
 * found. Both must agree on whether there is a waypoint and on its exact bits, so tie-breaking and
 * the order of float operations in the reference are part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "engine/navigation/AgentDetourGrid.h"

using namespace eng;

namespace {

// The way-round search as first written: a plain grid without a ring, every cell's blocking
// from the plain distance, a binary heap of (estimate, cell) pairs, each cell's coordinates
// divided out of its index.
bool LiteralWaypoint(const float2& from, const float2& goal, float room, const std::vector<AgentFootprint>& bodies,
                     float2& waypoint) {
    const float margin = AgentDetourGrid::Margin;
    const int32_t maxCells = AgentDetourGrid::MaxCells;
    const float2 lo = math::min(from, goal) - float2(margin);
    const float2 hi = math::max(from, goal) + float2(margin);
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    // Cells grow once the longer side would need more than maxCells of them, so a far goal costs
    // precision rather than memory.
    const float h = std::max(AgentDetourGrid::CellSize, extent / float(maxCells));
    const int32_t nx = std::clamp(int32_t(std::ceil((hi.x - lo.x) / h)), 1, maxCells);
    const int32_t ny = std::clamp(int32_t(std::ceil((hi.y - lo.y) / h)), 1, maxCells);
    const size_t cells = size_t(nx) * size_t(ny);
    auto centreOf = [&](int32_t x, int32_t y) { return lo + (float2(float(x), float(y)) + 0.5f) * h; };
    auto centre = [&](int32_t c) { return centreOf(c % nx, c / nx); };
    auto cellOf = [&](const float2& p) {
        int32_t x = std::clamp(int32_t(std::floor((p.x - lo.x) / h)), 0, nx - 1);
        int32_t y = std::clamp(int32_t(std::floor((p.y - lo.y) / h)), 0, ny - 1);
        return y * nx + x;
    };
    std::vector<uint8_t> blocked(cells, 0);
    for (const AgentFootprint& b : bodies) {
        const float reach = b.BoundingRadius() + room;
        const float2 c = b.Centre;
        // This skip can decide a cell, not just save time. Counts are rounded up, so a side 10.2
        // cells long gets 11, and the last centre lies at 10.5, beyond hi; a body wholly past hi
        // is ignored even if it comes near that centre.
        if (c.x + reach < lo.x || c.x - reach > hi.x || c.y + reach < lo.y || c.y - reach > hi.y) continue;
        const int32_t x0 = std::clamp(int32_t(std::floor((c.x - reach - lo.x) / h)), 0, nx - 1);
        const int32_t x1 = std::clamp(int32_t(std::floor((c.x + reach - lo.x) / h)), 0, nx - 1);
        const int32_t y0 = std::clamp(int32_t(std::floor((c.y - reach - lo.y) / h)), 0, ny - 1);
        const int32_t y1 = std::clamp(int32_t(std::floor((c.y + reach - lo.y) / h)), 0, ny - 1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                float2 out;
                // The comparison is strict: a centre exactly room away from the body stays free.
                if (b.DistanceFrom(centreOf(x, y), out) < room) blocked[size_t(y * nx + x)] = 1;
            }
    }
    const int32_t start = cellOf(from), target = cellOf(goal);
    // An agent already touching a body must still be able to leave. Left blocked, its own cell
    // would fail the freeLine samples that fall in it and forbid diagonals beside it. The target
    // gets no such exemption, so a goal inside a body may be unreachable.
    blocked[size_t(start)] = 0;
    std::vector<uint8_t> closed(cells, 0);
    std::vector<float> cost(cells, INFINITY);
    std::vector<int32_t> parent(cells, -1);
    auto estimate = [&](int32_t c) {
        const float dx = std::fabs(float(c % nx - target % nx)), dy = std::fabs(float(c / nx - target / nx));
        // Length of the shortest eight-way walk on open ground, in cells: 5 across and 2 up gives
        // 5 + 0.414 * 2 = 5.83, the same as two diagonals and three straight steps.
        return std::max(dx, dy) + 0.41421356f * std::min(dx, dy);
    };
    using Entry = std::pair<float, int32_t>;
    // Smallest estimate first; equal estimates pop the lower cell index, which fixes the path
    // among equally good ones.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[size_t(start)] = 0.0f;
    open.push({estimate(start), start});
    int32_t best = start;
    float bestLeft = estimate(start);
    while (!open.empty()) {
        const int32_t c = open.top().second;
        open.pop();
        // A cell is pushed again whenever a cheaper way to it turns up, so older entries surface
        // later and are dropped here.
        if (closed[size_t(c)]) continue;
        closed[size_t(c)] = 1;
        const float left = estimate(c);
        // Remembers the expanded cell nearest the target by estimate, where the path ends if the
        // target is shut off. On a tie the earlier one stays.
        if (left < bestLeft) best = c, bestLeft = left;
        if (c == target) break;
        const int32_t cx = c % nx, cy = c / nx;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int32_t x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= nx || y >= ny || blocked[size_t(y * nx + x)]) continue;
                // A diagonal step needs both cells beside it free, so the path never cuts a
                // blocked corner.
                if (dx != 0 && dy != 0 && (blocked[size_t(cy * nx + x)] || blocked[size_t(y * nx + cx)])) continue;
                const int32_t n = y * nx + x;
                const float g = cost[size_t(c)] + (dx != 0 && dy != 0 ? 1.41421356f : 1.0f);
                // Strict, so among equal costs the first parent found stays; the neighbour loop
                // order therefore shapes the path.
                if (g < cost[size_t(n)]) {
                    cost[size_t(n)] = g;
                    parent[size_t(n)] = c;
                    open.push({g + estimate(n), n});
                }
            }
    }
    std::vector<int32_t> path;
    for (int32_t c = best; c >= 0; c = parent[size_t(c)]) path.push_back(c);
    // Only the start cell is left: either no expanded cell was nearer the target, or the start is
    // the target's cell already. The waypoint is not written.
    if (path.size() < 2) return false;
    std::reverse(path.begin(), path.end());
    auto freeLine = [&](const float2& a, const float2& b) {
        const float length = math::length(b - a);
        const int32_t samples = int32_t(std::ceil(length / (0.5f * h)));
        for (int32_t i = 1; i <= samples; ++i)
            if (blocked[size_t(cellOf(a + (b - a) * (float(i) / float(samples))))]) return false;
        return true;
    };
    size_t chosen = 1;
    // Takes the furthest of the first 16 steps in a clear line from the start. A blocked step does
    // not end the loop, as a later one may be clear again; with none clear, the first step stands.
    for (size_t k = 2; k < path.size() && k <= 16; ++k)
        if (freeLine(from, centre(path[k]))) chosen = k;
    // The exact goal is returned only when the path reached the target's cell and its last cell
    // was chosen; otherwise a cell centre.
    waypoint = chosen + 1 == path.size() && best == target ? goal : centre(path[chosen]);
    return true;
}

}  // namespace

// The kept search finds, to the bit, the waypoint the literal one does: on open ground, round a
// few bodies, through crowds with the way shut, on grids that grow their cells (far goals), with
// goals inside bodies and bodies that reach past the grid's edge.
TEST(AgentDetourGrid, FindsTheWaypointTheLiteralSearchDoes) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // One grid serves all the scenes, so marks or costs left over from an earlier search would
    // show up as a mismatch.
    AgentDetourGrid grid;
    std::vector<AgentFootprint> bodies;
    int found = 0, none = 0, roundabout = 0;
    for (int scene = 0; scene < 600; ++scene) {
        // Every fourth scene puts the goal up to 70 away on each axis, the others up to 15.
        const float spread = scene % 4 == 3 ? 140.0f : 30.0f;
        const float2 from(unit(random) * 20.0f - 10.0f, unit(random) * 20.0f - 10.0f);
        const float2 goal = from + float2(unit(random) - 0.5f, unit(random) - 0.5f) * spread;
        const float room = 0.25f + unit(random) * 1.5f;
        const int count = scene % 5 == 0 ? 0 : int(random() % (scene % 3 == 0 ? 80 : 12));
        bodies.clear();
        for (int k = 0; k < count; ++k) {
            AgentFootprint f;
            const float angle = unit(random) * 6.2831853f;
            const float t = unit(random);
            f.Centre = from + (goal - from) * t + float2(unit(random) - 0.5f, unit(random) - 0.5f) * 16.0f;
            f.Axis = float2(std::cos(angle), std::sin(angle));
            // Every fourth body is a circle, with no half extents and only rounding; odd ones are
            // sharp rectangles, the remaining even ones rounded.
            f.HalfExtents = k % 4 == 0 ? float2(0.0f) : float2(0.5f + unit(random) * 3.0f, 0.5f + unit(random) * 3.0f);
            f.Rounding = k % 4 == 0 ? 0.3f + unit(random) : (k % 2 ? 0.0f : unit(random) * 0.5f);
            bodies.push_back(f);
        }
        float2 expected(NAN), got(NAN);
        const bool literal = LiteralWaypoint(from, goal, room, bodies, expected);
        const bool kept = grid.FindWaypoint(from, goal, room, bodies, got);
        ASSERT_EQ(kept, literal) << "scene " << scene;
        if (!literal) {
            ++none;
            continue;
        }
        ++found;
        roundabout += expected != goal;
        // Compared as bits, so even 0.0 against -0.0 counts as a difference.
        EXPECT_EQ(std::bit_cast<uint32_t>(got.x), std::bit_cast<uint32_t>(expected.x)) << "scene " << scene;
        EXPECT_EQ(std::bit_cast<uint32_t>(got.y), std::bit_cast<uint32_t>(expected.y)) << "scene " << scene;
    }
    // The scenes did reach every outcome.
    EXPECT_GT(found, 100);
    // Without these floors the test could pass on scenes that seldom shut the way or force a bend.
    EXPECT_GT(none, 5);
    EXPECT_GT(roundabout, 100);
}
