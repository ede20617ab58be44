#include "engine/navigation/AgentDetourSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ecs/JobSystem.h"
#include "engine/ecs/ThreadPool.h"
#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentPath.h"
#include "engine/navigation/AgentDetourGrid.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

using Body = AgentNeighbourSnapshot::Body;

struct DetourJob {
    const AgentNeighbourSnapshot* snapshot;
    const EntityManager* manager;
    const ComponentLookup<AgentCustomLocomotionTag>* custom;
    AgentDetourSystem::WorkerSearch* searches;  // per worker slot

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
        AgentDetourSystem::WorkerSearch& search = searches[ThreadPool::CurrentWorkerIndex()];
        AgentDetourGrid& grid = search.grid;
        std::vector<AgentFootprint>& bodies = search.bodies;
        bodies.clear();
        const float2 lo = math::min(from, goal) - float2(AgentDetourGrid::Margin);
        const float2 hi = math::max(from, goal) + float2(AgentDetourGrid::Margin);
        snapshot->ForEachBodyInBox(lo, hi, [&](const Body& b) {
            if (!Skipped(b, self, type, goal, room)) bodies.push_back(b.footprint);
        });
        return grid.FindWaypoint(from, goal, room, bodies, waypoint);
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
    // by the walkers, and separation uses this capture as it stands. Their grid is built while
    // the agents look for their way round.
    // Each worker's search storage is made here, with room for every agent in its box, so a worker
    // that first meets a crowd late in the battle allocates nothing.
    const size_t workers = size_t(JobSystem::WorkerCount());
    if (searches_.size() < workers) searches_.resize(workers);
    const size_t agents = size_t(agents_.CalculateEntityCount());
    for (WorkerSearch& search : searches_)
        if (search.bodies.capacity() < agents) search.bodies.reserve(agents);
    DetourJob job{&snapshot_, &GetEntityManager(), &custom, searches_.data()};
    snapshot_.CaptureThenRun(job, agents_, AgentNeighbourSnapshot::BodyGridBy::WalkersJustRead);
    fresh_ = true;
}

}  // namespace eng
