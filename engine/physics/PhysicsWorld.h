#pragma once
#include <cstdint>
#include <vector>

#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"
#include "engine/physics/OverlapHit.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RaycastInput.h"
#include "engine/physics/WorldShape.h"

namespace eng {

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

private:
    struct Body {
        Entity BodyEntity;
        int32_t FirstShape;
        int32_t ShapeCount;
    };
    struct Bounds {
        float3 Min;
        float3 Max;
    };
    struct CellRange {
        int32_t X0, Y0, Z0, X1, Y1, Z1;
    };
    // A body's place in one cell, with its bounds beside it so most rejections touch one array.
    // First: bit i set when this cell is the body's lowest along axis i (to report it once).
    struct alignas(16) CellEntry {
        float3 Min;
        int32_t Body;
        float3 Max;
        uint32_t First;
    };
    struct Ray;
    struct RayBest;

    void RayBody(int32_t bodyIndex, const Ray& ray, RayBest& best) const;
    bool SphereBody(int32_t bodyIndex, const float3& center, float radius) const;
    CellRange CellsOf(const float3& min, const float3& max) const;
    int32_t CellOf(float v, int axis) const;
    int32_t CellIndex(int32_t x, int32_t y, int32_t z) const { return (z * m_Dims.y + y) * m_Dims.x + x; }

    std::vector<Body> m_Bodies;
    std::vector<Bounds> m_BodyBounds;  // padded a little; empty bodies have inverted bounds
    std::vector<WorldShape> m_Shapes;

    // Grid, valid while m_Built.
    bool m_Built = false;
    float m_RequestedCellSize = 0.0f;
    float m_CellSize = 0.0f;
    float3 m_Cell = float3(0.0f);     // edge per axis
    float3 m_InvCell = float3(0.0f);
    float3 m_GridMin = float3(0.0f);
    float3 m_GridMax = float3(0.0f);
    glm::ivec3 m_Dims = glm::ivec3(0);
    std::vector<int32_t> m_CellStart;   // per cell, into m_CellBodies; one extra at the end
    std::vector<CellEntry> m_CellBodies; // ascending body index within a cell
    std::vector<CellRange> m_BodyCells;  // Build's scratch: per body, its cells (X0 < 0: none)
    std::vector<int32_t> m_LargeBodies; // tested on every query, ascending
};

}  // namespace eng
