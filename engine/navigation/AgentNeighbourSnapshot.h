#pragma once
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCellGrid.h"
#include "engine/navigation/AgentFootprint.h"
#include "engine/navigation/AgentShape.h"
#include "engine/ecs/ScheduleParallelPair.h"
#include "engine/navigation/ScheduleParallelUneven.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

// Where the agents stand, as separation sees them at one moment of a step. Agents on the default
// locomotion are walkers, circles of their radius. Agents the game drives itself (vehicles, with
// AgentCustomLocomotionTag) are solid bodies: the footprint of their collider, or a circle of
// their radius without one. Each kind has its own cell grid. Storage is kept from step to step.
class AgentNeighbourSnapshot {
public:
    struct Walker {
        Entity entity;
        float2 position;
        float radius;
        AgentShapeType type;
        bool stopped;
    };
    struct Body {
        Entity entity;
        AgentFootprint footprint;
        AgentShapeType type;
        bool stopped;
    };

    void Create(EntityManager& manager);
    // Read the agents as they stand now.
    void CaptureWalkers();
    void CaptureBodies();
    // Both at once, in one fork-join.
    void Capture();
    // Which walkers size the bodies' grid in CaptureThenRun: those just read (as Capture does),
    // or those of the last capture (as CaptureBodies alone would).
    enum class BodyGridBy { WalkersJustRead, WalkersLastRead };
    // Both, then `job` over `query` on the workers (in uneven batches) while the walkers' squeeze
    // and grid are built beside it (before it, when the grid is built on all workers). A small
    // bodies' grid is finished inside the capture's fork-join, as soon as the bodies are read;
    // with it sized by the last walkers, a small walkers' grid too. The job may move bodies but
    // must not read this snapshot's walkers. After it, the snapshot is whole and LargestWalker()
    // the new one.
    template <class Job>
    void CaptureThenRun(Job& job, const EntityQuery& query, BodyGridBy sizing);
    // After bodies moved: `moved` marks, by place in the body query, those whose entry in
    // `refreshed` holds where they stand now; the rest stand where they were captured. Gives the
    // same snapshot as CaptureBodies would, taking it again only when a body joins or leaves.
    void RefreshBodies(const std::vector<uint8_t>& moved, const std::vector<Body>& refreshed);

    // The snapshot's entry for a body, or null when the capture left it out.
    const Body* FindBody(Entity e) const {
        const int32_t slot = SlotOf(e);
        return slot < 0 ? nullptr : &bodies_[size_t(slot)];
    }
    // Whether a footprint is one the capture keeps.
    static bool Keeps(const AgentFootprint& f) { return f.IsFinite() && !(f.IsCircle() && !(f.Rounding > 0.0f)); }

    // The footprint of a body agent (the same one the snapshot holds for it).
    static AgentFootprint FootprintOf(const PhysicsCollider* collider, const AgentShape& shape,
                                      const LocalTransform& transform);
    // The same, for an agent entity with or without a collider (read in place, not copied).
    static AgentFootprint FootprintOf(const EntityManager& manager, Entity e, const AgentShape& shape,
                                      const LocalTransform& transform);

    // visit(const Walker&) for every walker that can touch a circle of the largest walker radius at p.
    template <class F>
    void ForEachWalkerNear(const float2& p, F&& visit) const {
        walkerCells_.ForEachNear(p, [&](int32_t i) { visit(walkers_[size_t(i)]); });
    }
    // visit(const Body&) for every body that can come within `BodyReach` of a point or a body at p.
    template <class F>
    void ForEachBodyNear(const float2& p, F&& visit) const {
        bodyCells_.ForEachNear(p, [&](int32_t i) { visit(bodies_[size_t(i)]); });
    }

    // visit(const Body&) for every body whose centre lies in the box, grown by the largest body's reach.
    template <class F>
    void ForEachBodyInBox(const float2& lo, const float2& hi, F&& visit) const {
        const float2 grow(largestBody_);
        bodyCells_.ForEachInBox(lo - grow, hi + grow, [&](int32_t i) { visit(bodies_[size_t(i)]); });
    }

    // True only where math::length(v) < reach is false: the squares decide, with a margin far
    // above their rounding, and no root is taken. Most walkers a search visits are that far.
    static bool SurelyBeyond(const float2& v, float reach) {
        const float squared = reach * reach;
        return squared > 1e-30f && squared < 1e30f && math::lengthsq(v) > squared * 1.0001f;
    }

    // How far apart bodies keep when they steer (on top of touching); searches reach this far.
    static constexpr float BodyClearance = 1.0f;

    // The largest walker radius of the last capture; the bodies' grid is sized for it.
    float LargestWalker() const { return largestWalker_; }

private:
    int32_t SlotOf(Entity e) const {
        if (e.Index < 0 || size_t(e.Index) >= bodySlot_.size()) return -1;
        const int32_t slot = bodySlot_[size_t(e.Index)];
        return slot >= 0 && size_t(slot) < bodies_.size() && bodies_[size_t(slot)].entity == e ? slot : -1;
    }
    // What the batches of a capture found, summed as they end: the largest radius kept (as the
    // bits of a positive float, which order as its value does, so the largest does not depend on
    // which batch ends first), how many entries were left out, and for the bodies the first place
    // whose entity is not the one indexed there last.
    struct CaptureTally {
        std::atomic<uint32_t> largest{0};
        std::atomic<int32_t> dropped{0};
        std::atomic<int64_t> firstChange{0};
        void Reset() {
            largest.store(0, std::memory_order_relaxed);
            dropped.store(0, std::memory_order_relaxed);
            firstChange.store(INT64_MAX, std::memory_order_relaxed);
        }
        // Folds in a batch's own figures: one atomic step per batch, not per entry.
        void Add(float batchLargest, int32_t batchDropped, int64_t batchFirstChange);
        float Largest() const { return std::bit_cast<float>(largest.load(std::memory_order_relaxed)); }
    };
    // Chunk jobs, that tally once per run. Each also writes its entries' points.
    struct CaptureWalkersJob {
        Walker* out;
        float2* points;
        uint8_t* kept;
        CaptureTally* tally;
        void Execute(Chunk& chunk, int first, int begin, int end) const;
    };
    // The colliders are found once per chunk, not looked up per body.
    struct CaptureBodiesJob {
        Body* out;
        float2* points;
        uint8_t* kept;
        const std::vector<Entity>* indexed;
        CaptureTally* tally;
        void Execute(Chunk& chunk, int first, int begin, int end) const;
    };
    CaptureWalkersJob StartWalkers();
    // The largest radius of the walkers just taken; FinishWalkers and the bodies' grid need it.
    void MeasureWalkers();
    void FinishWalkers();
    // The walkers' squeeze and grid, and `bodies()`: side by side when both grids are small
    // enough to be built on one thread (larger ones are built on all workers, one after the other).
    template <class Bodies>
    void FinishWalkersBeside(Bodies&& bodies);
    CaptureBodiesJob StartBodies();
    // The bodies' squeeze, index and grid, the grid sized for walkers of radius `walkerReach`.
    void FinishBodies(float walkerReach);
    // Writes the slots of the bodies from `from` on (the list before it is the one last indexed).
    void IndexBodies(size_t from);
    // The centres and the largest reach from the list, then the grid.
    void BuildBodyGrid(float walkerReach);
    // The grid over bodyPoints_, the largest body reaching `largest`.
    void BuildBodyCells(float largest, float walkerReach);
    // Both captures in one fork-join, each kind finished by the thread that ends its last batch,
    // so neither finish waits for the other kind's batches or for the join. Both grids must be
    // small enough to be built on one thread.
    template <class WalkersDone, class BodiesDone>
    void CaptureFinishingEach(WalkersDone&& walkers, BodiesDone&& bodies);

    // More bodies than this changing cell in a refresh: the grid is built again instead.
    static constexpr int MovedCellsLimit = 8;

    EntityQuery walkerQuery_;
    EntityQuery bodyQuery_;
    std::vector<Walker> walkers_;
    std::vector<Body> bodies_;
    std::vector<float2> walkerPoints_;
    std::vector<float2> bodyPoints_;
    std::vector<uint8_t> walkerKept_;
    std::vector<uint8_t> bodyKept_;
    std::vector<int32_t> bodySlot_;  // per entity index, its body's place in bodies_ (checked)
    std::vector<Entity> indexed_;    // the bodies bodySlot_ was last written for, in their places
    CaptureTally walkerTally_;
    CaptureTally bodyTally_;
    AgentCellGrid walkerCells_;
    AgentCellGrid bodyCells_;
    float largestWalker_ = 0.0f;
    float largestBody_ = 0.0f;
    float gridWalker_ = 0.0f;   // the walker radius the bodies' grid was last built for
    float bodyLargest_ = 0.0f;  // the largest body reach it was built with, as found (maybe not finite)
};

template <class Job>
void AgentNeighbourSnapshot::CaptureThenRun(Job& job, const EntityQuery& query, BodyGridBy sizing) {
    const bool walkersOnOne = AgentCellGrid::BuildsOnOneThread(size_t(walkerQuery_.CalculateEntityCount()));
    if (AgentCellGrid::BuildsOnOneThread(size_t(bodyQuery_.CalculateEntityCount()))) {
        // The bodies are finished as soon as they are read, inside the capture's fork-join, with
        // their grid sized by the last walkers; sized by the walkers just read, it is built again
        // in the rare step their reach changed. Sized by the last walkers, a small walkers' grid
        // is finished as soon as the walkers are read too.
        const float lastWalker = largestWalker_;
        const bool walkersNow = sizing == BodyGridBy::WalkersLastRead && walkersOnOne;
        CaptureFinishingEach(
            [this, walkersNow] {
                MeasureWalkers();
                if (walkersNow) FinishWalkers();
            },
            [this, lastWalker] { FinishBodies(lastWalker); });
        if (sizing == BodyGridBy::WalkersJustRead && largestWalker_ != lastWalker) BuildBodyCells(bodyLargest_, largestWalker_);
        if (walkersNow) {
            ScheduleParallelUneven(job, query);
            return;
        }
        if (!walkersOnOne) {
            // A grid too large for one thread is built on all workers first: beside the job, one
            // thread would hold up the join.
            FinishWalkers();
            ScheduleParallelUneven(job, query);
            return;
        }
        ScheduleParallelUneven(job, query, [this] { FinishWalkers(); });
        return;
    }
    CaptureWalkersJob walkers = StartWalkers();
    CaptureBodiesJob bodies = StartBodies();
    ScheduleParallelPair(walkers, walkerQuery_, bodies, bodyQuery_);
    if (sizing == BodyGridBy::WalkersJustRead) MeasureWalkers();
    FinishBodies(largestWalker_);
    if (sizing == BodyGridBy::WalkersLastRead) MeasureWalkers();
    if (!walkersOnOne) {
        FinishWalkers();
        ScheduleParallelUneven(job, query);
        return;
    }
    ScheduleParallelUneven(job, query, [this] { FinishWalkers(); });
}

template <class WalkersDone, class BodiesDone>
void AgentNeighbourSnapshot::CaptureFinishingEach(WalkersDone&& finishWalkers, BodiesDone&& finishBodies) {
    CaptureWalkersJob walkers = StartWalkers();
    CaptureBodiesJob bodies = StartBodies();
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        detail::RunPieces(walkers, walkerQuery_);
        finishWalkers();
        detail::RunPieces(bodies, bodyQuery_);
        finishBodies();
        return;
    }
    // The batches ScheduleParallelPair would make.
    const int size = QueryBatches::BatchSize(walkerQuery_.CalculateEntityCount() + bodyQuery_.CalculateEntityCount(), workers);
    QueryBatches walkerBatches(walkerQuery_, size), bodyBatches(bodyQuery_, size);
    const int walkerCount = walkerBatches.Count(), bodyCount = bodyBatches.Count();
    if (walkerCount == 0) finishWalkers();
    if (bodyCount == 0) finishBodies();
    // Batches still to end, per kind. The thread that ends the last one sees every batch's
    // entries through the count (acquire and release) and finishes that kind.
    std::atomic<int> walkersLeft{walkerCount}, bodiesLeft{bodyCount};
    JobSystem::ParallelFor(walkerCount + bodyCount, [&](int i) {
        if (i < walkerCount) {
            walkerBatches.ForEachPiece(i, [&](Chunk& chunk, int first, int begin, int end) {
                detail::ExecutePiece(walkers, chunk, first, begin, end);
            });
            if (walkersLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) finishWalkers();
            return;
        }
        bodyBatches.ForEachPiece(i - walkerCount, [&](Chunk& chunk, int first, int begin, int end) {
            detail::ExecutePiece(bodies, chunk, first, begin, end);
        });
        if (bodiesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) finishBodies();
    });
}

template <class Bodies>
void AgentNeighbourSnapshot::FinishWalkersBeside(Bodies&& bodies) {
    MeasureWalkers();
    if (AgentCellGrid::BuildsOnOneThread(walkers_.size()) && AgentCellGrid::BuildsOnOneThread(bodyQuery_.CalculateEntityCount())) {
        JobSystem::ParallelFor(2, [&](int i) {
            if (i == 0)
                FinishWalkers();
            else
                bodies();
        });
        return;
    }
    FinishWalkers();
    bodies();
}

}  // namespace eng
