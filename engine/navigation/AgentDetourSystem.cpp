#include "engine/navigation/AgentDetourSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentPath.h"
#include "engine/navigation/OpenCellHeap.h"
#include "engine/navigation/ScheduleParallelUneven.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

using Body = AgentNeighbourSnapshot::Body;

// An open cell's estimate and index in one number that sorts as the pair does: the estimate is
// never negative, and the bits of such floats sort as their values.
uint64_t OpenKey(float estimate, int32_t cell) {
    return uint64_t(std::bit_cast<uint32_t>(estimate)) << 32 | uint32_t(cell);
}

// Per worker thread, kept for its capacity.
struct SearchScratch {
    std::vector<uint8_t> blocked;
    std::vector<uint8_t> closed;
    std::vector<float> cost;
    std::vector<int32_t> parent;
    std::vector<uint64_t> open;  // OpenKey of each entry
    std::vector<int32_t> path;

    // Room for the largest grid from the thread's first search on, so later, larger searches do
    // not grow these in the middle of a battle (about 200 KB a thread).
    SearchScratch() {
        constexpr size_t Largest = size_t(AgentDetourSystem::MaxCells) * size_t(AgentDetourSystem::MaxCells);
        blocked.reserve(Largest);
        closed.reserve(Largest);
        cost.reserve(Largest);
        parent.reserve(Largest);
        open.reserve(Largest);
        path.reserve(Largest);
    }
};

struct DetourJob {
    const AgentNeighbourSnapshot* snapshot;
    const EntityManager* manager;
    const ComponentLookup<AgentCustomLocomotionTag>* custom;

    // Bodies that hold the destination are what the agent is after, not in its way.
    static bool HoldsGoal(const Body& b, const float2& goal, float room) {
        float2 out;
        return b.footprint.DistanceFrom(goal, out) < room;
    }
    bool Skipped(const Body& b, Entity self, AgentShapeType type, const float2& goal, float room) const {
        return b.entity == self || b.type != type || HoldsGoal(b, goal, room);
    }

    bool StraightWayBlocked(const float2& from, const float2& to, float room, Entity self, AgentShapeType type) const {
        const float2 way = to - from;
        const float length = math::length(way);
        if (!(length > 1e-4f)) return false;
        const float2 direction = way / length;
        // Points along the way a cell apart, each tested against the bodies that may reach it.
        const int32_t samples = int32_t(std::min(std::ceil(length / AgentDetourSystem::CellSize), 4096.0f));
        bool blocked = false;
        snapshot->ForEachBodyInBox(math::min(from, to) - float2(room), math::max(from, to) + float2(room), [&](const Body& b) {
            if (blocked || Skipped(b, self, type, to, room)) return;
            float2 out;
            // Already beside a body and leaving it: that one is behind, not in the way.
            if (b.footprint.DistanceFrom(from, out) < room && math::dot(direction, out) >= 0.0f) return;
            if (!(b.footprint.DistanceFromSegment(from, to) < room)) return;
            for (int32_t i = 0; i <= samples && !blocked; ++i) {
                const float2 s = from + way * (float(i) / float(std::max(samples, 1)));
                blocked = b.footprint.MayReach(s, room) && b.footprint.DistanceFrom(s, out) < room;
            }
        });
        return blocked;
    }

    // The next point on the shortest way round the bodies, or false when there is none to take.
    bool FindWaypoint(const float2& from, const float2& goal, float room, Entity self, AgentShapeType type,
                      float2& waypoint) const {
        static thread_local SearchScratch s;
        const float2 lo = math::min(from, goal) - float2(AgentDetourSystem::Margin);
        const float2 hi = math::max(from, goal) + float2(AgentDetourSystem::Margin);
        const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
        const float h = std::max(AgentDetourSystem::CellSize, extent / float(AgentDetourSystem::MaxCells));
        const int32_t nx = std::clamp(int32_t(std::ceil((hi.x - lo.x) / h)), 1, AgentDetourSystem::MaxCells);
        const int32_t ny = std::clamp(int32_t(std::ceil((hi.y - lo.y) / h)), 1, AgentDetourSystem::MaxCells);
        const size_t cells = size_t(nx) * size_t(ny);
        auto centreOf = [&](int32_t x, int32_t y) { return lo + (float2(float(x), float(y)) + 0.5f) * h; };
        auto centre = [&](int32_t c) { return centreOf(c % nx, c / nx); };
        auto cellOf = [&](const float2& p) {
            int32_t x = std::clamp(int32_t(std::floor((p.x - lo.x) / h)), 0, nx - 1);
            int32_t y = std::clamp(int32_t(std::floor((p.y - lo.y) / h)), 0, ny - 1);
            return y * nx + x;
        };

        s.blocked.assign(cells, 0);
        snapshot->ForEachBodyInBox(lo, hi, [&](const Body& b) {
            if (Skipped(b, self, type, goal, room)) return;
            const float reach = b.footprint.BoundingRadius() + room;
            const float2 c = b.footprint.Centre;
            if (c.x + reach < lo.x || c.x - reach > hi.x || c.y + reach < lo.y || c.y - reach > hi.y) return;
            const int32_t x0 = std::clamp(int32_t(std::floor((c.x - reach - lo.x) / h)), 0, nx - 1);
            const int32_t x1 = std::clamp(int32_t(std::floor((c.x + reach - lo.x) / h)), 0, nx - 1);
            int32_t y0 = std::clamp(int32_t(std::floor((c.y - reach - lo.y) / h)), 0, ny - 1);
            int32_t y1 = std::clamp(int32_t(std::floor((c.y + reach - lo.y) / h)), 0, ny - 1);
            // A cell another body blocked already stays blocked, whatever this one says.
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) {
                    uint8_t& cell = s.blocked[size_t(y * nx + x)];
                    if (!cell && b.footprint.IsWithin(centreOf(x, y), room)) cell = 1;
                }
        });
        const int32_t start = cellOf(from), target = cellOf(goal);
        s.blocked[size_t(start)] = 0;

        s.closed.assign(cells, 0);
        s.cost.assign(cells, INFINITY);
        s.parent.assign(cells, -1);
        // From a cell's own coordinates: no division in the inner loop.
        const int32_t tx = target % nx, ty = target / nx;
        auto estimate = [&](int32_t x, int32_t y) {
            const float dx = std::fabs(float(x - tx)), dy = std::fabs(float(y - ty));
            return std::max(dx, dy) + 0.41421356f * std::min(dx, dy);
        };
        // Least estimate first, the lower cell on a tie: one order on every thread.
        OpenCellHeap open(s.open);
        s.cost[size_t(start)] = 0.0f;
        open.Push(OpenKey(estimate(start % nx, start / nx), start));
        int32_t best = start;
        float bestLeft = estimate(start % nx, start / nx);
        while (!open.Empty()) {
            const int32_t c = int32_t(uint32_t(open.Pop()));
            if (s.closed[size_t(c)]) continue;
            s.closed[size_t(c)] = 1;
            const int32_t cx = c % nx, cy = c / nx;
            const float left = estimate(cx, cy);
            if (left < bestLeft) best = c, bestLeft = left;
            if (c == target) break;
            const float here = s.cost[size_t(c)];
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const int32_t x = cx + dx, y = cy + dy;
                    if (x < 0 || y < 0 || x >= nx || y >= ny || s.blocked[size_t(y * nx + x)]) continue;
                    // No cutting a blocked corner.
                    if (dx != 0 && dy != 0 && (s.blocked[size_t(cy * nx + x)] || s.blocked[size_t(y * nx + cx)])) continue;
                    const int32_t n = y * nx + x;
                    const float g = here + (dx != 0 && dy != 0 ? 1.41421356f : 1.0f);
                    if (g < s.cost[size_t(n)]) {
                        s.cost[size_t(n)] = g;
                        s.parent[size_t(n)] = c;
                        open.Push(OpenKey(g + estimate(x, y), n));
                    }
                }
        }
        // Towards the goal, or as near it as the bodies let the agent come.
        s.path.clear();
        for (int32_t c = best; c >= 0; c = s.parent[size_t(c)]) s.path.push_back(c);
        if (s.path.size() < 2) return false;
        std::reverse(s.path.begin(), s.path.end());
        // The farthest of the next cells in a free straight line from here.
        auto freeLine = [&](const float2& a, const float2& b) {
            const float length = math::length(b - a);
            const int32_t samples = int32_t(std::ceil(length / (0.5f * h)));
            for (int32_t i = 1; i <= samples; ++i)
                if (s.blocked[size_t(cellOf(a + (b - a) * (float(i) / float(samples))))]) return false;
            return true;
        };
        size_t chosen = 1;
        for (size_t k = 2; k < s.path.size() && k <= 16; ++k)
            if (freeLine(from, centre(s.path[k]))) chosen = k;
        waypoint = chosen + 1 == s.path.size() && best == target ? goal : centre(s.path[chosen]);
        return true;
    }

    void Execute(Entity self, AgentBody& body, AgentPath& path, const AgentShape& shape,
                 const LocalTransform& transform) const {
        if (body.IsStopped || !shape.HasKnownType()) {
            path.Detouring = false;
            path.StepsToReplan = 0;
            return;
        }
        const float2 p = shape.PlaneCoordinates(transform.Position);
        const float2 goal = shape.PlaneCoordinates(body.Destination);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(goal.x) || !std::isfinite(goal.y)) return;
        if (--path.StepsToReplan <= 0) {
            path.StepsToReplan = AgentDetourSystem::ReplanSteps;
            // The room the agent needs to pass: its own half width (a body's narrower side).
            float half = shape.Radius;
            if (custom->HasComponent(self)) {
                // The snapshot was taken from this very transform.
                AgentFootprint own;
                if (const Body* captured = snapshot->FindBody(self)) {
                    own = captured->footprint;
                } else {
                    own = AgentNeighbourSnapshot::FootprintOf(*manager, self, shape, transform);
                }
                half = std::min(own.HalfExtents.x, own.HalfExtents.y) + own.Rounding;
            }
            const float room = std::max(half, 0.0f) + AgentDetourSystem::Clearance;
            float2 waypoint;
            path.Detouring = StraightWayBlocked(p, goal, room, self, shape.Type) &&
                             FindWaypoint(p, goal, room, self, shape.Type, waypoint);
            if (path.Detouring) {
                path.Waypoint = shape.FromPlane(waypoint) + (transform.Position - shape.Flatten(transform.Position));
                path.StepsToReplan = AgentDetourSystem::DetourSteps;
            }
        }
        if (!path.Detouring) return;
        const float2 toWaypoint = shape.PlaneCoordinates(path.Waypoint) - p;
        const float distance = math::length(toWaypoint);
        if (distance < 0.5f * AgentDetourSystem::CellSize) {
            // There: look again at the next step.
            path.StepsToReplan = 0;
            return;
        }
        const float pace = math::length(shape.PlaneCoordinates(body.Force));
        body.Force = shape.FromPlane(toWaypoint / distance * pace) + (body.Force - shape.Flatten(body.Force));
    }
};

}  // namespace

void AgentDetourSystem::OnCreate() {
    agents_ = QueryBuilder()
                  .WithAllRW<AgentBody, AgentPath>()
                  .WithAll<AgentShape, LocalTransform>()
                  .Build(GetEntityManager());
    snapshot_.Create(GetEntityManager());
}

void AgentDetourSystem::OnUpdate() {
    if (agents_.IsEmpty()) return;
    ComponentLookup<AgentCustomLocomotionTag> custom(GetEntityManager());
    // Walkers too, though the way round is found by the bodies alone: the bodies' grid is sized
    // by the walkers, and separation uses this capture as it stands.
    snapshot_.Capture();
    fresh_ = true;
    DetourJob job{&snapshot_, &GetEntityManager(), &custom};
    ScheduleParallelUneven(job, agents_);
}

}  // namespace eng
