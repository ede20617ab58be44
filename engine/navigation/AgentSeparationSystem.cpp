#include "engine/navigation/AgentSeparationSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentDetourSystem.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentLocomotion.h"
#include "engine/ecs/ScheduleParallelPair.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

using Walker = AgentNeighbourSnapshot::Walker;
using Body = AgentNeighbourSnapshot::Body;

// Takes a neighbour into the force: no pressing on into it (slide along it instead), and a push
// away from it growing with the overlap (weight 0 to 1).
void Meet(float2& force, float2& push, const float2& away, float weight) {
    push += away * weight;
    float into = -math::dot(force, away);
    if (into > 0.0f) force += away * into;
}

// Meets a solid body: no pressing into it, and no stalling against it either. The force turns
// along the body's edge at its full length, the way it already leans, or when it meets the body
// head on, the way away from the body's middle (the shorter way round).
void Skirt(float2& force, float2& push, const float2& away, float weight, const float2& towardsMiddle) {
    push += away * weight;
    float into = -math::dot(force, away);
    if (!(into > 0.0f)) return;
    float pace = math::length(force);
    float2 along(-away.y, away.x);
    float lean = math::dot(force, along);
    if (std::fabs(lean) <= 1e-3f * pace) lean = -math::dot(towardsMiddle, along);
    force = along * (lean < 0.0f ? -pace : pace);
}

void ApplyForce(AgentBody& body, const AgentShape& shape, const float2& force, const float2& push) {
    float3 result = shape.FromPlane(force + push * AgentSeparationSystem::SeparationWeight);
    // Keep whatever the seeking left off the plane.
    body.Force = result + (body.Force - shape.Flatten(body.Force));
}

struct SteerWalkerJob {
    const AgentNeighbourSnapshot* snapshot;

    void Execute(Entity self, AgentBody& body, const AgentShape& shape, const LocalTransform& transform) const {
        if (body.IsStopped || !shape.HasKnownType()) return;
        const float2 p = shape.PlaneCoordinates(transform.Position);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        float2 force = shape.PlaneCoordinates(body.Force);
        float2 push(0.0f);
        snapshot->ForEachWalkerNear(p, [&](const Walker& other) {
            if (other.entity == self || other.type != shape.Type) return;
            float reach = shape.Radius + other.radius;
            float2 away = p - other.position;
            if (AgentNeighbourSnapshot::SurelyBeyond(away, reach)) return;
            float d = math::length(away);
            if (!(d < reach)) return;
            // Two agents on one spot part along x, the higher entity index to +x.
            float2 direction = d > 1e-5f ? away / d : float2(self.Index > other.entity.Index ? 1.0f : -1.0f, 0.0f);
            Meet(force, push, direction, 1.0f - d / reach);
        });
        snapshot->ForEachBodyNear(p, [&](const Body& other) {
            if (other.type != shape.Type || !other.footprint.MayReach(p, shape.Radius + AgentSeparationSystem::WalkerClearance)) return;
            float2 out;
            float d = other.footprint.DistanceFrom(p, out);
            if (!(d < shape.Radius + AgentSeparationSystem::WalkerClearance)) return;
            float weight = d < shape.Radius ? (shape.Radius > 0.0f ? std::min((shape.Radius - d) / shape.Radius, 1.0f) : 1.0f) : 0.0f;
            Skirt(force, push, out, weight, other.footprint.Centre - p);
        });
        ApplyForce(body, shape, force, push);
    }
};

struct SteerBodyJob {
    const AgentNeighbourSnapshot* snapshot;
    const EntityManager* manager;

    void Execute(Entity self, AgentBody& body, const AgentShape& shape, const LocalTransform& transform) const {
        if (body.IsStopped || !shape.HasKnownType()) return;
        // Nothing has moved since the snapshot was taken: its entry is this body as it stands.
        const Body* captured = snapshot->FindBody(self);
        AgentFootprint own = captured ? captured->footprint : AgentNeighbourSnapshot::FootprintOf(*manager, self, shape, transform);
        if (!own.IsFinite()) return;
        // Widened, so that bodies turn aside before they touch.
        own.Rounding += AgentNeighbourSnapshot::BodyClearance;
        float2 force = shape.PlaneCoordinates(body.Force);
        float2 push(0.0f);
        snapshot->ForEachBodyNear(own.Centre, [&](const Body& other) {
            if (other.entity == self || other.type != shape.Type) return;
            float2 away;
            float depth;
            if (!AgentFootprint::Overlapping(own, other.footprint, depth, away)) return;
            Skirt(force, push, away, std::min(depth / AgentNeighbourSnapshot::BodyClearance, 1.0f),
                  other.footprint.Centre - own.Centre);
        });
        ApplyForce(body, shape, force, push);
    }
};

}  // namespace

void AgentSeparationSystem::OnCreate() {
    walkers_ = QueryBuilder()
                   .WithAllRW<AgentBody>()
                   .WithAll<AgentShape, AgentLocomotion, LocalTransform>()
                   .WithNone<AgentCustomLocomotionTag>()
                   .Build(GetEntityManager());
    bodies_ = QueryBuilder()
                  .WithAllRW<AgentBody>()
                  .WithAll<AgentShape, LocalTransform, AgentCustomLocomotionTag>()
                  .Build(GetEntityManager());
    snapshot_.Create(GetEntityManager());
}

void AgentSeparationSystem::OnUpdate() {
    if (walkers_.IsEmpty() && bodies_.IsEmpty()) return;
    AgentDetourSystem* pathing = GetWorld().GetExistingSystem<AgentDetourSystem>();
    const AgentNeighbourSnapshot* snapshot = pathing ? pathing->TakeSnapshot() : nullptr;
    if (!snapshot) {
        snapshot_.Capture();
        snapshot = &snapshot_;
    }
    // Each writes only its own agents' force: both in one fork-join.
    SteerWalkerJob walkers{snapshot};
    SteerBodyJob bodies{snapshot, &GetEntityManager()};
    ScheduleParallelPair(walkers, walkers_, bodies, bodies_);
}

}  // namespace eng
