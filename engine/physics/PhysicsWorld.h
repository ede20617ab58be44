#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"
#include "engine/physics/OverlapHit.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RaycastInput.h"
#include "engine/physics/WorldShape.h"

namespace eng {

namespace shapetests {
struct QueryRay;
struct QuerySphere;
}  // namespace shapetests

// Static snapshot of every collider for ray casts and sphere overlaps. Rebuilt from scratch each
// fixed step: Clear, AddBody for each collider, Build. After Build the queries are const and keep no
// scratch of their own, so any number of threads may query at once.
// Broadphase: a uniform grid over the bodies' world bounds; bodies too large for it (terrain) are
// kept aside and tested on every query.
class PhysicsWorld {
public:
    void Clear();
    // localToWorld may carry a uniform scale; a non-uniform one is treated as its largest axis.
    // A body whose matrix or shapes are not finite keeps its index but is never hit.
    // Returns the body index (the order in which bodies were added).
    int32_t AddBody(Entity entity, const float4x4& localToWorld, const PhysicsCollider& collider);
    // Adds the bodies as AddBody one after another would (same indices, same answers), placing
    // their shapes in parallel.
    struct BodySource {
        Entity BodyEntity;
        const float4x4* LocalToWorld;
        const PhysicsCollider* Collider;
    };
    void AddBodies(const BodySource* bodies, int32_t count);
    // The same for bodies lying in runs of parallel arrays (an entity chunk's columns), so the
    // rebuild hands over one entry per chunk instead of gathering the bodies first.
    struct BodyRun {
        const Entity* Entities;
        const float4x4* LocalToWorlds;
        const PhysicsCollider* Colliders;
        int32_t Count;
    };
    void AddBodyRuns(const BodyRun* runs, int32_t runCount);
    // Room for `runCount` runs, so later AddBodyRuns calls of up to that many allocate nothing.
    void ReserveBodyRuns(int32_t runCount) { m_RunFirst.reserve(size_t(std::max(runCount, 0))); }
    // Builds the grid; its passes over bodies and cells run in parallel, with the same result as
    // one thread.
    void Build();

    // Cell edge of the grid; 0 (the default) picks it from the bodies at each Build. Either way the
    // edge grows if the grid would need too many cells.
    void SetCellSize(float cellSize) { m_RequestedCellSize = cellSize; }
    float CellSize() const { return m_CellSize; }

    int32_t BodyCount() const { return int32_t(m_Bodies.size()); }
    Entity GetBodyEntity(int32_t bodyIndex) const { return m_Bodies[bodyIndex].BodyEntity; }

    // The closest hit along the segment (both ends included; a start inside a shape hits at 0).
    // Equal fractions go to the lower body index. Bodies added since the last Build are found too,
    // by the slow path.
    bool CastRay(const RaycastInput& input, RaycastHit& hit) const;
    // Replaces `out` with one entry per body that any of its shapes touches (touching counts), in
    // body order.
    void OverlapSphere(const float3& center, float radius, std::vector<OverlapHit>& out) const;

    // The same answers from a test of every body; for checking the grid.
    bool CastRayBruteForce(const RaycastInput& input, RaycastHit& hit) const;
    void OverlapSphereBruteForce(const float3& center, float radius, std::vector<OverlapHit>& out) const;
    // Whether both grids are the same to the bit: cell edges, large bodies, every cell's entries.
    // For checking the rebuild's shortcuts against the plain build.
    bool SameGridAs(const PhysicsWorld& other) const;

private:
    struct Body {
        Entity BodyEntity;
        int32_t FirstShape;
        int32_t ShapeCount;
    };
    // Lane 3 of both rows is 0, so the four-lane tests load them as they are.
    struct alignas(16) Bounds {
        float Min[4];
        float Max[4];
    };
    struct CellRange {
        int32_t X0, Y0, Z0, X1, Y1, Z1;
    };
    struct RayBest;

    // Places a body's shapes into shapes (room for its clamped shape count); false when a value is
    // not finite, and the body is then empty.
    struct ShapeRoom;
    static bool PlaceBody(Body& body, Bounds& bounds, const float4x4& localToWorld, const PhysicsCollider& collider,
                          ShapeRoom* shapes);
    // Largest extent of a body's bounds; NaN for an empty body.
    static float SizeOf(const Body& body, const Bounds& bounds);
    // Places count bodies after the present ones; sources(begin, end, fn) calls
    // fn(i, entity, localToWorld, collider) for the new bodies i in [begin, end), in order.
    template <class Sources>
    void AddFrom(int32_t count, const Sources& sources);
    // The cell edge the grid gets for a median body size (or the size set by hand).
    float CellFor(float medianSize) const;
    // Count and fill the cells of one band of columns, over every row.
    void CountCells(int32_t band);
    void FillCells(int32_t band);
    void RayBody(int32_t bodyIndex, const shapetests::QueryRay& ray, RayBest& best) const;
    void RayShapes(int32_t bodyIndex, const WorldShape* shape, int32_t shapeCount, const shapetests::QueryRay& ray,
                   RayBest& best) const;
    bool SphereBody(int32_t bodyIndex, const shapetests::QuerySphere& sphere) const;
    void WalkGrid(const shapetests::QueryRay& ray, RayBest& best) const;
    bool Report(const RayBest& best, const shapetests::QueryRay& ray, RaycastHit& hit) const;
    int32_t CellIndex(int32_t x, int32_t y, int32_t z) const { return (z * m_Dims.y + y) * m_Dims.x + x; }


    // Grid, valid while m_Built.
    bool m_Built = false;
    float m_RequestedCellSize = 0.0f;
    float m_CellSize = 0.0f;
    float3 m_Cell = float3(0.0f);     // edge per axis
    float3 m_InvCell = float3(0.0f);
    float3 m_GridMin = float3(0.0f);
    float3 m_GridMax = float3(0.0f);
    glm::ivec3 m_Dims = glm::ivec3(0);
    // The same as four-lane rows (lane 3 is 0) for the queries; LastCell is m_Dims - 1.
    struct alignas(16) GridRows {
        float Min[4], Max[4], Cell[4], InvCell[4], LastCell[4];
    };
    GridRows m_Rows = {};
    // The grid's entries (a body's place in one cell), four to a block so one query step tests four
    // bounds at once. Each cell owns whole blocks, its bodies in ascending order; unused lanes have
    // inverted infinite bounds. Items: body index << 6 | flags (so up to 2^26 bodies), where flag
    // bit i says the cell is the body's lowest along axis i and bit 3 + i its highest (to meet each
    // body once). Shapes: the body's first shape << 3 | its shape count - 1, so a ray reads the
    // shapes straight from the block instead of waiting on the body record first. A grid body has
    // 1 to 8 shapes, and its first shape lies below 8 * 2^26.
    struct alignas(64) CellBlock {
        float Rows[6][4];  // the four bodies' min x, y, z, then max x, y, z
        uint32_t Items[4];
        uint32_t Shapes[4];
    };
    // Growing it leaves the new blocks unset: Build writes every lane.
    template <typename T> struct NoInitAllocator : std::allocator<T> {
        template <typename U> struct rebind {
            using other = NoInitAllocator<U>;
        };
        NoInitAllocator() = default;
        template <typename U> NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    // Bodies, bounds and shapes are written whole when placed, so growing them writes nothing.
    std::vector<Body, NoInitAllocator<Body>> m_Bodies;
    std::vector<Bounds, NoInitAllocator<Bounds>> m_BodyBounds;  // padded a little; empty bodies have inverted bounds
    // Room for a shape; each placed shape is constructed in its room.
    struct alignas(alignof(WorldShape)) ShapeRoom {
        unsigned char Bytes[sizeof(WorldShape)];
    };
    std::vector<ShapeRoom, NoInitAllocator<ShapeRoom>> m_Shapes;
    const WorldShape* ShapesOf(const Body& b) const {
        return std::launder(reinterpret_cast<const WorldShape*>(m_Shapes.data() + b.FirstShape));
    }
    std::vector<int32_t> m_CellStart;  // per cell, its first block; one extra at the end
    std::vector<CellBlock, NoInitAllocator<CellBlock>> m_Blocks;
    std::vector<int32_t> m_LargeBodies;  // tested on every query, ascending
    // Build's scratch, kept for its capacity.
    std::vector<CellRange> m_BodyCells;  // per body, its cells (X0 < 0: none)
    std::vector<float> m_Sizes;
    int32_t m_SizedBodies = 0;  // leading bodies whose size m_Sizes holds (set by AddBodies)
    // The battle's body sizes move little from one step to the next, so the median is looked for
    // near the last one first: while the bodies are placed, each batch counts its sizes below a
    // narrow window round the last median, keeps those inside it, and sorts out its large bodies
    // for every cell edge the window allows (a body that is large for some of them is left for
    // Build). When the counts put the median inside the window, Build picks it among the window's
    // few sizes and takes the rest as it stands: no pick over every size and no pass of its own to
    // find the large bodies. Otherwise it works them out as before, to the same result.
    struct alignas(16) Tally {
        Bounds Grid;  // the bounds of the bodies surely in the grid
        int32_t First, End;  // the batch's bodies
        int32_t Sized, Below, Inside;  // bodies with shapes; sizes below and inside the window
        int32_t Large, Unsure;  // bodies surely large; large for part of the window
    };
    bool m_Tallied = false;    // every body so far came through AddFrom's tally
    float m_LastMedian = 0.0f;  // the last median size Build found
    float m_WindowLo = 0.0f, m_WindowHi = 0.0f;  // the window round it
    std::vector<Tally> m_Tallies;  // per batch placed since Clear
    std::vector<float> m_WindowSizes;  // per batch, its sizes inside the window, from its first body
    std::vector<float> m_Window;  // every size inside the window
    std::vector<int32_t> m_RunFirst;  // per run given to AddBodyRuns, its first body
    std::vector<Bounds> m_BatchBounds;  // per batch of bodies, the grid bodies' bounds
    std::vector<int32_t> m_BatchLarge;  // per batch of bodies, how many are too large for the grid
    std::vector<int32_t> m_CellFill;  // per cell, its entry count, then the next slot to fill
    int32_t m_BandColumns = 1, m_BandCount = 0, m_RangeBatches = 0;
    std::vector<std::vector<int32_t>> m_BandBodies;  // per batch of bodies, its grid bodies by band
    std::vector<int32_t> m_ColumnBand;  // per column of cells, its band
    std::vector<int32_t> m_BandStart;  // per batch, each band's first entry in its list; one extra
};

}  // namespace eng
