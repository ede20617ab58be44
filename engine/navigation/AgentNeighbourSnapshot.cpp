#include "engine/navigation/AgentNeighbourSnapshot.h"

#include <algorithm>
#include <climits>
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

void AgentNeighbourSnapshot::CaptureTally::Add(float batchLargest, int32_t batchDropped, int64_t batchFirstChange) {
    // Only positive radii count (the largest starts at 0, as a plain max from 0 would); NaN fails the test.
    if (batchLargest > 0.0f) {
        const uint32_t bits = std::bit_cast<uint32_t>(batchLargest);
        uint32_t seen = largest.load(std::memory_order_relaxed);
        while (seen < bits && !largest.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
        }
    }
    if (batchDropped > 0) dropped.fetch_add(batchDropped, std::memory_order_relaxed);
    if (batchFirstChange != INT64_MAX) {
        int64_t seen = firstChange.load(std::memory_order_relaxed);
        while (batchFirstChange < seen && !firstChange.compare_exchange_weak(seen, batchFirstChange, std::memory_order_relaxed)) {
        }
    }
}

// Each agent is written at its place in the query, so the chunks can be read in parallel and
// still give the order one thread would; agents left out are marked and squeezed out after.
void AgentNeighbourSnapshot::CaptureWalkersJob::Execute(Chunk& chunk, int first, int begin, int end) const {
    const Entity* entities = chunk.Entities();
    const LocalTransform* transforms = ChunkColumn<const LocalTransform>(chunk);
    const AgentShape* shapes = ChunkColumn<const AgentShape>(chunk);
    const AgentBody* agents = ChunkColumn<const AgentBody>(chunk);
    float largest = 0.0f;
    int32_t dropped = 0;
    for (int i = begin; i < end; ++i) {
        const size_t at = size_t(first + i);
        const AgentShape& shape = shapes[i];
        const float2 p = shape.PlaneCoordinates(transforms[i].Position);
        const bool keep = shape.HasKnownType() && IsFinite(p) && shape.Radius > 0.0f && std::isfinite(shape.Radius);
        kept[at] = keep;
        if (!keep) {
            ++dropped;
            continue;
        }
        out[at] = {entities[i], p, shape.Radius, shape.Type, agents[i].IsStopped};
        points[at] = p;
        largest = std::max(largest, shape.Radius);
    }
    tally->Add(largest, dropped, INT64_MAX);
}

void AgentNeighbourSnapshot::CaptureBodiesJob::Execute(Chunk& chunk, int first, int begin, int end) const {
    const Entity* entities = chunk.Entities();
    const LocalTransform* transforms = ChunkColumn<const LocalTransform>(chunk);
    const AgentShape* shapes = ChunkColumn<const AgentShape>(chunk);
    const AgentBody* agents = ChunkColumn<const AgentBody>(chunk);
    const PhysicsCollider* colliders = ChunkColumn<const PhysicsCollider>(chunk);
    float largest = 0.0f;
    int32_t dropped = 0;
    int64_t firstChange = INT64_MAX;
    for (int i = begin; i < end; ++i) {
        const size_t at = size_t(first + i);
        kept[at] = 0;
        ++dropped;
        if (!shapes[i].HasKnownType()) continue;
        const AgentFootprint f = AgentNeighbourSnapshot::FootprintOf(colliders ? &colliders[i] : nullptr, shapes[i], transforms[i]);
        if (!AgentNeighbourSnapshot::Keeps(f)) continue;
        out[at] = {entities[i], f, shapes[i].Type, agents[i].IsStopped};
        points[at] = f.Centre;
        kept[at] = 1;
        --dropped;
        // std::max(largest, NaN) keeps largest, as the plain max over the list does.
        largest = std::max(largest, f.BoundingRadius());
        if (firstChange == INT64_MAX && (at >= indexed->size() || (*indexed)[at] != entities[i])) firstChange = int64_t(at);
    }
    tally->Add(largest, dropped, firstChange);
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
    ScheduleParallelChunks(job, walkerQuery_);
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
    walkerPoints_.resize(count);
    walkerKept_.resize(count);
    walkerTally_.Reset();
    return {walkers_.data(), walkerPoints_.data(), walkerKept_.data(), &walkerTally_};
}

void AgentNeighbourSnapshot::MeasureWalkers() {
    // Kept radii are positive and finite, so the largest does not depend on the order.
    largestWalker_ = walkerTally_.Largest();
}

void AgentNeighbourSnapshot::FinishWalkers() {
    if (walkerTally_.dropped.load(std::memory_order_relaxed) > 0) {
        Squeeze(walkerPoints_, walkerKept_);
        Squeeze(walkers_, walkerKept_);
    }
    // Two walkers touch within the sum of their radii: one cell of twice the largest radius
    // around a walker's own holds all it can touch.
    walkerCells_.Build(std::max(2.0f * largestWalker_, 0.01f), walkerPoints_);
}

AgentNeighbourSnapshot::CaptureBodiesJob AgentNeighbourSnapshot::StartBodies() {
    const size_t count = size_t(bodyQuery_.CalculateEntityCount());
    bodies_.resize(count);
    bodyPoints_.resize(count);
    bodyKept_.resize(count);
    bodyTally_.Reset();
    return {bodies_.data(), bodyPoints_.data(), bodyKept_.data(), &indexed_, &bodyTally_};
}

void AgentNeighbourSnapshot::FinishBodies(float walkerReach) {
    if (bodyTally_.dropped.load(std::memory_order_relaxed) > 0) {
        // Places moved up: the index and the grid are worked out again from the list.
        Squeeze(bodies_, bodyKept_);
        IndexBodies(0);
        BuildBodyGrid(walkerReach);
        return;
    }
    // Every body kept where it was read: the batches already found the first place whose body
    // differs from the one indexed there, the largest reach and the centres.
    IndexBodies(size_t(std::min(bodyTally_.firstChange.load(std::memory_order_relaxed), int64_t(bodies_.size()))));
    BuildBodyCells(bodyTally_.Largest(), walkerReach);
}

void AgentNeighbourSnapshot::IndexBodies(size_t from) {
    // Mostly the same bodies in the same places as at the last look: their slots stand, and only
    // the entries from the first change on are written again. A body's slot is only ever written
    // here, with the place it had in the list last indexed.
    size_t i = from;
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
    // Most steps only a few bodies move, by a little. While every moved body keeps its reach, the
    // largest reach stands and the list need not be read again; while the walkers' reach is also
    // the one the grid was built for, the grid keeps its size, and the few bodies that changed
    // cell are moved in it instead of building it again.
    bool reachStands = true;
    int cellsChanged = 0;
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
        reachStands = reachStands && footprint.BoundingRadius() == now.footprint.BoundingRadius();
        cellsChanged += !bodyCells_.HoldsCell(size_t(slot), now.footprint.Centre);
        footprint = now.footprint;
        bodyPoints_[size_t(slot)] = now.footprint.Centre;
    }
    if (!reachStands) {
        BuildBodyGrid(largestWalker_);
    } else if (gridWalker_ != largestWalker_ || cellsChanged > MovedCellsLimit) {
        BuildBodyCells(bodyLargest_, largestWalker_);
    } else if (cellsChanged > 0) {
        for (size_t at = 0; at < moved.size(); ++at)
            if (moved[at]) {
                const size_t slot = size_t(SlotOf(refreshed[at].entity));
                bodyCells_.Move(slot, bodyPoints_[slot]);
            }
    }
}

void AgentNeighbourSnapshot::BuildBodyGrid(float walkerReach) {
    float largest = 0.0f;
    bodyPoints_.clear();
    for (const Body& b : bodies_) {
        largest = std::max(largest, b.footprint.BoundingRadius());
        bodyPoints_.push_back(b.footprint.Centre);
    }
    BuildBodyCells(largest, walkerReach);
}

void AgentNeighbourSnapshot::BuildBodyCells(float largest, float walkerReach) {
    gridWalker_ = walkerReach;
    bodyLargest_ = largest;
    // A body's centre is searched from a walker that may touch it, or from a body that may come
    // within the clearance of it.
    largestBody_ = std::isfinite(largest) ? largest : 0.0f;
    const float cell = std::max(largest + std::max(largest + BodyClearance, walkerReach), 0.01f);
    bodyCells_.Build(std::isfinite(cell) ? cell : 0.01f, bodyPoints_);
}

}  // namespace eng
