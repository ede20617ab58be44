#include "engine/navigation/AgentOverlapSystem.h"

#include <atomic>
#include <cmath>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

using Walker = AgentNeighbourSnapshot::Walker;
using Body = AgentNeighbourSnapshot::Body;

// How much of an overlap an agent takes on itself: a moving agent gives way to a standing one.
float ShareOf(bool selfStopped, bool otherStopped) {
    if (selfStopped == otherStopped) return 0.5f;
    return selfStopped ? 0.0f : 1.0f;
}

struct PartBodiesJob {
    const AgentNeighbourSnapshot* snapshot;
    const EntityManager* manager;
    std::atomic<bool>* anyMoved;
    // Per place in the query: whether the body moved, and then where it stands now.
    uint8_t* moved;
    Body* refreshed;

    void Execute(Entity self, SortKey at, LocalTransform& transform, const AgentShape& shape, const AgentBody& body) const {
        moved[at.Value] = 0;
        if (!shape.HasKnownType()) return;
        // The snapshot was just taken from this very transform.
        const Body* captured = snapshot->FindBody(self);
        const AgentFootprint own = captured ? captured->footprint : AgentNeighbourSnapshot::FootprintOf(*manager, self, shape, transform);
        if (!own.IsFinite()) return;
        float2 move(0.0f);
        snapshot->ForEachBodyNear(own.Centre, [&](const Body& other) {
            if (other.entity == self || other.type != shape.Type) return;
            float2 away;
            float depth;
            if (AgentFootprint::Overlapping(own, other.footprint, depth, away))
                move += away * (depth * ShareOf(body.IsStopped, other.stopped));
        });
        if (move.x != 0.0f || move.y != 0.0f) {
            transform.Position += shape.FromPlane(move);
            anyMoved->store(true, std::memory_order_relaxed);
            moved[at.Value] = 1;
            refreshed[at.Value] = {self, AgentNeighbourSnapshot::FootprintOf(*manager, self, shape, transform), shape.Type, body.IsStopped};
        }
    }
};

struct PartWalkersJob {
    const AgentNeighbourSnapshot* snapshot;

    void Execute(Entity self, LocalTransform& transform, const AgentShape& shape, const AgentBody& body) const {
        if (!shape.HasKnownType() || !(shape.Radius >= 0.0f) || !std::isfinite(shape.Radius)) return;
        const float2 start = shape.PlaneCoordinates(transform.Position);
        if (!std::isfinite(start.x) || !std::isfinite(start.y)) return;
        float2 move(0.0f);
        snapshot->ForEachWalkerNear(start, [&](const Walker& other) {
            if (other.entity == self || other.type != shape.Type) return;
            float reach = shape.Radius + other.radius;
            float2 away = start - other.position;
            if (AgentNeighbourSnapshot::SurelyBeyond(away, reach)) return;
            float d = math::length(away);
            if (!(d < reach)) return;
            // Two agents on one spot part along x, the higher entity index to +x.
            float2 direction = d > 1e-5f ? away / d : float2(self.Index > other.entity.Index ? 1.0f : -1.0f, 0.0f);
            move += direction * ((reach - d) * ShareOf(body.IsStopped, other.stopped) * AgentOverlapSystem::WalkerRelaxation);
        });
        // Out of every body, whatever the walkers did: bodies do not give way to walkers.
        float2 p = start + move;
        for (int pass = 0; pass < AgentOverlapSystem::BodyPasses; ++pass) {
            const float2 from = p;
            bool moved = false;
            snapshot->ForEachBodyNear(from, [&](const Body& other) {
                if (other.type != shape.Type || !other.footprint.MayReach(p, shape.Radius)) return;
                float2 out;
                float d = other.footprint.DistanceFrom(p, out);
                if (d < shape.Radius) p += out * (shape.Radius - d), moved = true;
            });
            // Clear of every body round here: another round would find the same.
            if (!moved) break;
        }
        if (p.x != start.x || p.y != start.y) transform.Position += shape.FromPlane(p - start);
    }
};

}  // namespace

void AgentOverlapSystem::OnCreate() {
    walkers_ = QueryBuilder()
                   .WithAllRW<LocalTransform>()
                   .WithAll<AgentShape, AgentBody>()
                   .WithNone<AgentCustomLocomotionTag>()
                   .Build(GetEntityManager());
    bodies_ = QueryBuilder()
                  .WithAllRW<LocalTransform>()
                  .WithAll<AgentShape, AgentBody, AgentCustomLocomotionTag>()
                  .Build(GetEntityManager());
    snapshot_.Create(GetEntityManager());
}

void AgentOverlapSystem::OnUpdate() {
    std::atomic<bool> anyMoved{false};
    const float largestWalker = snapshot_.LargestWalker();
    if (!bodies_.IsEmpty()) {
        const size_t count = size_t(bodies_.CalculateEntityCount());
        moved_.resize(count);
        refreshed_.resize(count);
        PartBodiesJob bodies{&snapshot_, &GetEntityManager(), &anyMoved, moved_.data(), refreshed_.data()};
        if (walkers_.IsEmpty()) {
            snapshot_.CaptureBodies();
            ScheduleParallel(bodies, bodies_);
            return;
        }
        // Bodies part from bodies while the walkers' grid is built: neither touches the other.
        // The bodies are searched in the grid the walkers of the last step sized, as before the
        // walkers were read.
        snapshot_.CaptureThenRun(bodies, bodies_, AgentNeighbourSnapshot::BodyGridBy::WalkersLastRead);
        // Where the bodies stand now: taken again only if one moved, or if the walkers' reach
        // changed the grid the bodies are searched in.
        if (anyMoved.load() || snapshot_.LargestWalker() != largestWalker) snapshot_.RefreshBodies(moved_, refreshed_);
    } else {
        if (walkers_.IsEmpty()) return;
        snapshot_.CaptureWalkers();
        snapshot_.CaptureBodies();
    }
    PartWalkersJob walkers{&snapshot_};
    ScheduleParallel(walkers, walkers_);
}

}  // namespace eng
