#include "engine/navigation/AgentNeighbourSnapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

bool IsFinite(const float2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct CaptureWalkersJob {
    std::vector<AgentNeighbourSnapshot::Walker>* out;

    void Execute(Entity e, const LocalTransform& transform, const AgentShape& shape, const AgentBody& body) const {
        const float2 p = shape.PlaneCoordinates(transform.Position);
        if (!shape.HasKnownType() || !IsFinite(p) || !(shape.Radius > 0.0f) || !std::isfinite(shape.Radius)) return;
        out->push_back({e, p, shape.Radius, shape.Type, body.IsStopped});
    }
};

struct CaptureBodiesJob {
    std::vector<AgentNeighbourSnapshot::Body>* out;
    const ComponentLookup<PhysicsCollider>* colliders;

    void Execute(Entity e, const LocalTransform& transform, const AgentShape& shape, const AgentBody& body) const {
        if (!shape.HasKnownType()) return;
        PhysicsCollider collider;
        const bool solid = colliders->TryGetComponent(e, collider) && collider.ShapeCount > 0;
        AgentFootprint f = AgentNeighbourSnapshot::FootprintOf(solid ? &collider : nullptr, shape, transform);
        if (!f.IsFinite() || (f.IsCircle() && !(f.Rounding > 0.0f))) return;
        out->push_back({e, f, shape.Type, body.IsStopped});
    }
};

}  // namespace

void AgentNeighbourSnapshot::Create(EntityManager& manager) {
    walkerQuery_ = QueryBuilder()
                       .WithAll<LocalTransform, AgentShape, AgentBody>()
                       .WithNone<AgentCustomLocomotionTag>()
                       .Build(manager);
    bodyQuery_ = QueryBuilder().WithAll<LocalTransform, AgentShape, AgentBody, AgentCustomLocomotionTag>().Build(manager);
    colliders_ = ComponentLookup<PhysicsCollider>(manager);
}

AgentFootprint AgentNeighbourSnapshot::FootprintOf(const PhysicsCollider* collider, const AgentShape& shape,
                                                   const LocalTransform& transform) {
    if (collider && collider->ShapeCount > 0)
        return AgentFootprint::OfCollider(*collider, shape, transform.Position, transform.Rotation, transform.Scale);
    return AgentFootprint::Circle(shape.PlaneCoordinates(transform.Position), shape.Radius);
}

void AgentNeighbourSnapshot::CaptureWalkers() {
    walkers_.clear();
    CaptureWalkersJob job{&walkers_};
    Run(job, walkerQuery_);
    largestWalker_ = 0.0f;
    points_.clear();
    for (const Walker& w : walkers_) {
        largestWalker_ = std::max(largestWalker_, w.radius);
        points_.push_back(w.position);
    }
    // Two walkers touch within the sum of their radii: one cell of twice the largest radius
    // around a walker's own holds all it can touch.
    walkerCells_.Build(std::max(2.0f * largestWalker_, 0.01f), points_);
}

void AgentNeighbourSnapshot::CaptureBodies() {
    bodies_.clear();
    colliders_.Update(walkerQuery_.Manager());
    CaptureBodiesJob job{&bodies_, &colliders_};
    Run(job, bodyQuery_);
    float largest = 0.0f;
    points_.clear();
    for (const Body& b : bodies_) {
        largest = std::max(largest, b.footprint.BoundingRadius());
        points_.push_back(b.footprint.Centre);
    }
    // A body's centre is searched from a walker that may touch it, or from a body that may come
    // within the clearance of it.
    largestBody_ = std::isfinite(largest) ? largest : 0.0f;
    const float cell = std::max(largest + std::max(largest + BodyClearance, largestWalker_), 0.01f);
    bodyCells_.Build(std::isfinite(cell) ? cell : 0.01f, points_);
}

}  // namespace eng
