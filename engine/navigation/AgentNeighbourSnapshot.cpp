#include "engine/navigation/AgentNeighbourSnapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/ecs/ChunkJob.h"
#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

bool IsFinite(const float2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Drops the entries not kept, keeping the order of the rest.
template <class T>
void Squeeze(std::vector<T>& items, const std::vector<uint8_t>& kept) {
    size_t n = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (kept[i]) {
            if (n != i) items[n] = items[i];
            ++n;
        }
    items.resize(n);
}

}  // namespace

// Each agent is written at its place in the query, so the chunks can be read in parallel and
// still give the order one thread would; agents left out are marked and squeezed out after.
void AgentNeighbourSnapshot::CaptureWalkersJob::Execute(Entity e, SortKey at, const LocalTransform& transform,
                                                        const AgentShape& shape, const AgentBody& body) const {
    const float2 p = shape.PlaneCoordinates(transform.Position);
    const bool keep = shape.HasKnownType() && IsFinite(p) && shape.Radius > 0.0f && std::isfinite(shape.Radius);
    kept[at.Value] = keep;
    if (keep) out[at.Value] = {e, p, shape.Radius, shape.Type, body.IsStopped};
}

void AgentNeighbourSnapshot::CaptureBodiesJob::Execute(Chunk& chunk, int first, int begin, int end) const {
    const Entity* entities = chunk.Entities();
    const LocalTransform* transforms = ChunkColumn<const LocalTransform>(chunk);
    const AgentShape* shapes = ChunkColumn<const AgentShape>(chunk);
    const AgentBody* agents = ChunkColumn<const AgentBody>(chunk);
    const PhysicsCollider* colliders = ChunkColumn<const PhysicsCollider>(chunk);
    for (int i = begin; i < end; ++i) {
        const size_t at = size_t(first + i);
        kept[at] = 0;
        if (!shapes[i].HasKnownType()) continue;
        const AgentFootprint f = AgentNeighbourSnapshot::FootprintOf(colliders ? &colliders[i] : nullptr, shapes[i], transforms[i]);
        if (!AgentNeighbourSnapshot::Keeps(f)) continue;
        out[at] = {entities[i], f, shapes[i].Type, agents[i].IsStopped};
        kept[at] = 1;
    }
}

void AgentNeighbourSnapshot::Create(EntityManager& manager) {
    walkerQuery_ = QueryBuilder()
                       .WithAll<LocalTransform, AgentShape, AgentBody>()
                       .WithNone<AgentCustomLocomotionTag>()
                       .Build(manager);
    bodyQuery_ = QueryBuilder().WithAll<LocalTransform, AgentShape, AgentBody, AgentCustomLocomotionTag>().Build(manager);
}

AgentFootprint AgentNeighbourSnapshot::FootprintOf(const PhysicsCollider* collider, const AgentShape& shape,
                                                   const LocalTransform& transform) {
    if (collider && collider->ShapeCount > 0)
        return AgentFootprint::OfCollider(*collider, shape, transform.Position, transform.Rotation, transform.Scale);
    return AgentFootprint::Circle(shape.PlaneCoordinates(transform.Position), shape.Radius);
}

AgentFootprint AgentNeighbourSnapshot::FootprintOf(const EntityManager& manager, Entity e, const AgentShape& shape,
                                                   const LocalTransform& transform) {
    return FootprintOf(manager.GetComponentPtr<PhysicsCollider>(e), shape, transform);
}

void AgentNeighbourSnapshot::CaptureWalkers() {
    CaptureWalkersJob job = StartWalkers();
    ScheduleParallel(job, walkerQuery_);
    MeasureWalkers();
    FinishWalkers();
}

void AgentNeighbourSnapshot::CaptureBodies() {
    CaptureBodiesJob job = StartBodies();
    ScheduleParallelChunks(job, bodyQuery_);
    FinishBodies(largestWalker_);
}

void AgentNeighbourSnapshot::Capture() {
    CaptureWalkersJob walkers = StartWalkers();
    CaptureBodiesJob bodies = StartBodies();
    ScheduleParallelPair(walkers, walkerQuery_, bodies, bodyQuery_);
    // The bodies' grid is sized by the walkers just taken.
    FinishWalkersBeside([this] { FinishBodies(largestWalker_); });
}

AgentNeighbourSnapshot::CaptureWalkersJob AgentNeighbourSnapshot::StartWalkers() {
    const size_t count = size_t(walkerQuery_.CalculateEntityCount());
    walkers_.resize(count);
    walkerKept_.resize(count);
    return {walkers_.data(), walkerKept_.data()};
}

void AgentNeighbourSnapshot::MeasureWalkers() {
    // Kept radii are positive and finite, so the largest does not depend on the order.
    largestWalker_ = 0.0f;
    for (size_t i = 0; i < walkers_.size(); ++i)
        if (walkerKept_[i]) largestWalker_ = std::max(largestWalker_, walkers_[i].radius);
}

void AgentNeighbourSnapshot::FinishWalkers() {
    Squeeze(walkers_, walkerKept_);
    walkerPoints_.clear();
    for (const Walker& w : walkers_) walkerPoints_.push_back(w.position);
    // Two walkers touch within the sum of their radii: one cell of twice the largest radius
    // around a walker's own holds all it can touch.
    walkerCells_.Build(std::max(2.0f * largestWalker_, 0.01f), walkerPoints_);
}

AgentNeighbourSnapshot::CaptureBodiesJob AgentNeighbourSnapshot::StartBodies() {
    const size_t count = size_t(bodyQuery_.CalculateEntityCount());
    bodies_.resize(count);
    bodyKept_.resize(count);
    return {bodies_.data(), bodyKept_.data()};
}

void AgentNeighbourSnapshot::FinishBodies(float walkerReach) {
    Squeeze(bodies_, bodyKept_);
    IndexBodies();
    BuildBodyGrid(walkerReach);
}

void AgentNeighbourSnapshot::IndexBodies() {
    // Mostly the same bodies in the same places as at the last look: their slots stand, and only
    // the entries from the first change on are written again. A body's slot is only ever written
    // here, with the place it had in the list last indexed.
    size_t i = 0;
    while (i < bodies_.size() && i < indexed_.size() && indexed_[i] == bodies_[i].entity) ++i;
    indexed_.resize(bodies_.size());
    for (; i < bodies_.size(); ++i) {
        const Entity e = bodies_[i].entity;
        indexed_[i] = e;
        if (e.Index < 0) continue;
        if (size_t(e.Index) >= bodySlot_.size()) bodySlot_.resize(size_t(e.Index) + 1, -1);
        bodySlot_[size_t(e.Index)] = int32_t(i);
    }
}

void AgentNeighbourSnapshot::RefreshBodies(const std::vector<uint8_t>& moved, const std::vector<Body>& refreshed) {
    // The grid stands as it is while the walkers' reach is the one it was built for and every
    // moved body keeps its reach and its cell: a build would size it the same and return at once.
    // Most steps only a few bodies move, by a little.
    bool gridStands = gridWalker_ == largestWalker_;
    for (size_t at = 0; at < moved.size(); ++at) {
        if (!moved[at]) continue;
        const Body& now = refreshed[at];
        const int32_t slot = SlotOf(now.entity);
        // Left out before or now: the list itself changes, so take it again.
        if (slot < 0 || !Keeps(now.footprint)) {
            CaptureBodies();
            return;
        }
        AgentFootprint& footprint = bodies_[size_t(slot)].footprint;
        gridStands = gridStands && footprint.BoundingRadius() == now.footprint.BoundingRadius() &&
                     bodyCells_.HoldsCell(size_t(slot), now.footprint.Centre);
        footprint = now.footprint;
        bodyPoints_[size_t(slot)] = now.footprint.Centre;
    }
    if (!gridStands) BuildBodyGrid(largestWalker_);
}

void AgentNeighbourSnapshot::BuildBodyGrid(float walkerReach) {
    gridWalker_ = walkerReach;
    float largest = 0.0f;
    bodyPoints_.clear();
    for (const Body& b : bodies_) {
        largest = std::max(largest, b.footprint.BoundingRadius());
        bodyPoints_.push_back(b.footprint.Centre);
    }
    // A body's centre is searched from a walker that may touch it, or from a body that may come
    // within the clearance of it.
    largestBody_ = std::isfinite(largest) ? largest : 0.0f;
    const float cell = std::max(largest + std::max(largest + BodyClearance, walkerReach), 0.01f);
    bodyCells_.Build(std::isfinite(cell) ? cell : 0.01f, bodyPoints_);
}

}  // namespace eng
