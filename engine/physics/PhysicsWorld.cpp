#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool finite3(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteMatrix(const float4x4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Bodies covering more cells than this are kept out of the grid and tested on every query.
constexpr double kLargeBodyCells = 64.0;
// Registration in the grid is widened by this share of a cell, so rounding at cell borders never
// loses a body.
constexpr float kCellSlack = 1e-3f;

// Segment against an axis-aligned box: is any t in [0, maxT] inside?
bool segmentTouchesBox(const float3& start, const float3& delta, const float3& invDelta, float maxT,
                       const float3& min, const float3& max) {
    float t0 = 0.0f, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        if (delta[i] == 0.0f) {
            if (start[i] < min[i] || start[i] > max[i]) return false;
            continue;
        }
        float a = (min[i] - start[i]) * invDelta[i];
        float b = (max[i] - start[i]) * invDelta[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

bool sphereTouchesBox(const float3& center, float radius, const float3& min, const float3& max) {
    float3 q = glm::clamp(center, min, max);
    return math::distancesq(center, q) <= radius * radius;
}

}  // namespace

struct PhysicsWorld::RayBest {
    bool Hit = false;
    float Fraction = 1.0f;
    int32_t Body = -1;
    float3 Normal = float3(0.0f);
};

void PhysicsWorld::Clear() {
    m_Bodies.clear();
    m_Shapes.clear();
    m_Built = false;
    m_Dims = glm::ivec3(0);
    m_CellStart.clear();
    m_CellBodies.clear();
    m_BodyCells.clear();
    m_LargeBodies.clear();
}

int32_t PhysicsWorld::AddBody(Entity entity, const float4x4& localToWorld, const PhysicsCollider& collider) {
    m_Built = false;
    Body body;
    body.BodyEntity = entity;
    body.FirstShape = int32_t(m_Shapes.size());
    body.ShapeCount = 0;
    body.Min = float3(INFINITY);
    body.Max = float3(-INFINITY);
    int32_t index = int32_t(m_Bodies.size());

    int32_t count = std::clamp(collider.ShapeCount, int32_t(0), PhysicsCollider::MaxShapes);
    if (count > 0 && finiteMatrix(localToWorld)) {
        float3 s = math::scale(localToWorld);
        float scale = std::max({s.x, s.y, s.z});
        glm::mat3 basis(math::normalizesafe(float3(localToWorld[0]), float3(1, 0, 0)),
                        math::normalizesafe(float3(localToWorld[1]), float3(0, 1, 0)),
                        math::normalizesafe(float3(localToWorld[2]), float3(0, 0, 1)));
        bool ok = true;
        for (int32_t i = 0; i < count && ok; ++i) {
            WorldShape w = WorldShape::Place(collider.Shapes[i], localToWorld, basis, scale);
            ok = w.IsFinite();
            if (!ok) break;
            body.Min = glm::min(body.Min, w.Min);
            body.Max = glm::max(body.Max, w.Max);
            m_Shapes.push_back(w);
        }
        if (ok) {
            // Widen the bounds a little so the reciprocal-based box tests never reject a surface
            // point by rounding; the exact shape tests decide.
            float3 mag = glm::max(glm::abs(body.Min), glm::abs(body.Max));
            float pad = 1e-5f * (1.0f + std::max({mag.x, mag.y, mag.z}));
            body.Min -= float3(pad);
            body.Max += float3(pad);
            body.ShapeCount = count;
        } else {
            m_Shapes.resize(size_t(body.FirstShape));
            body.Min = float3(INFINITY);
            body.Max = float3(-INFINITY);
        }
    }
    m_Bodies.push_back(body);
    return index;
}

PhysicsWorld::CellRange PhysicsWorld::CellsOf(const float3& min, const float3& max) const {
    auto cell = [&](float v, int axis) {
        float c = std::floor((v - m_GridMin[axis]) * m_InvCellSize);
        c = std::clamp(c, 0.0f, float(m_Dims[axis] - 1));
        return int32_t(c);
    };
    return {cell(min.x, 0), cell(min.y, 1), cell(min.z, 2), cell(max.x, 0), cell(max.y, 1), cell(max.z, 2)};
}

void PhysicsWorld::Build() {
    m_Built = true;
    m_Dims = glm::ivec3(0);
    m_CellStart.assign(1, 0);
    m_CellBodies.clear();
    m_LargeBodies.clear();
    m_BodyCells.assign(m_Bodies.size(), CellRange{-1, -1, -1, -1, -1, -1});

    // Cell size: twice the median body size unless set.
    std::vector<float> sizes;
    sizes.reserve(m_Bodies.size());
    for (const Body& b : m_Bodies) {
        if (b.ShapeCount == 0) continue;
        float3 e = b.Max - b.Min;
        sizes.push_back(std::max({e.x, e.y, e.z}));
    }
    if (sizes.empty()) return;
    float cell = m_RequestedCellSize;
    if (!(cell > 0.0f) || !std::isfinite(cell)) {
        auto mid = sizes.begin() + ptrdiff_t(sizes.size() / 2);
        std::nth_element(sizes.begin(), mid, sizes.end());
        cell = 2.0f * *mid;
    }
    cell = std::max(cell, 1e-3f);

    auto cellsCovered = [](const float3& extent, float c) {
        return (std::floor(double(extent.x) / c) + 2.0) * (std::floor(double(extent.y) / c) + 2.0) *
               (std::floor(double(extent.z) / c) + 2.0);
    };
    float3 gmin(INFINITY), gmax(-INFINITY);
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const Body& b = m_Bodies[size_t(i)];
        if (b.ShapeCount == 0) continue;
        if (cellsCovered(b.Max - b.Min, cell) > kLargeBodyCells) {
            m_LargeBodies.push_back(i);
            continue;
        }
        gmin = glm::min(gmin, b.Min);
        gmax = glm::max(gmax, b.Max);
    }
    if (!(gmin.x <= gmax.x)) return;  // only large bodies

    // Keep the cell count proportional to the body count, whatever the spread of the bodies; a size
    // set by hand is honoured up to a fixed memory bound.
    double maxCells = m_RequestedCellSize > 0.0f ? double(1 << 22) : std::max(64.0, 4.0 * double(m_Bodies.size()));
    float margin = cell * kCellSlack;
    gmin -= float3(margin);
    gmax += float3(margin);
    float3 extent = gmax - gmin;
    glm::dvec3 dims;
    for (;;) {
        dims = glm::max(glm::ceil(glm::dvec3(extent) / double(cell)), glm::dvec3(1.0));
        if (dims.x * dims.y * dims.z <= maxCells) break;
        cell *= 1.25f;
    }
    m_CellSize = cell;
    m_InvCellSize = 1.0f / cell;
    m_Dims = glm::ivec3(dims);
    m_GridMin = gmin;
    m_GridMax = gmin + float3(m_Dims) * cell;

    // Counting sort of (cell, body) pairs; bodies go in ascending order within each cell.
    size_t cellCount = size_t(m_Dims.x) * size_t(m_Dims.y) * size_t(m_Dims.z);
    m_CellStart.assign(cellCount + 1, 0);
    float slack = cell * kCellSlack;
    size_t large = 0;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const Body& b = m_Bodies[size_t(i)];
        if (b.ShapeCount == 0) continue;
        if (large < m_LargeBodies.size() && m_LargeBodies[large] == i) {
            ++large;
            continue;
        }
        CellRange r = CellsOf(b.Min - float3(slack), b.Max + float3(slack));
        m_BodyCells[size_t(i)] = r;
        for (int32_t z = r.Z0; z <= r.Z1; ++z)
            for (int32_t y = r.Y0; y <= r.Y1; ++y)
                for (int32_t x = r.X0; x <= r.X1; ++x) ++m_CellStart[size_t(CellIndex(x, y, z)) + 1];
    }
    for (size_t c = 0; c < cellCount; ++c) m_CellStart[c + 1] += m_CellStart[c];
    m_CellBodies.resize(size_t(m_CellStart[cellCount]));
    std::vector<int32_t> cursor(m_CellStart.begin(), m_CellStart.end() - 1);
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const CellRange& r = m_BodyCells[size_t(i)];
        if (r.X0 < 0) continue;
        for (int32_t z = r.Z0; z <= r.Z1; ++z)
            for (int32_t y = r.Y0; y <= r.Y1; ++y)
                for (int32_t x = r.X0; x <= r.X1; ++x) m_CellBodies[size_t(cursor[size_t(CellIndex(x, y, z))]++)] = i;
    }
}

bool PhysicsWorld::RayBody(int32_t bodyIndex, const float3& start, const float3& delta, const float3& invDelta,
                           RayBest& best) const {
    const Body& b = m_Bodies[size_t(bodyIndex)];
    if (b.ShapeCount == 0 || !segmentTouchesBox(start, delta, invDelta, best.Fraction, b.Min, b.Max)) return false;
    bool improved = false;
    for (int32_t s = 0; s < b.ShapeCount; ++s) {
        float t;
        float3 n;
        if (!m_Shapes[size_t(b.FirstShape + s)].CastRay(start, delta, best.Fraction, t, n)) continue;
        if (!best.Hit || t < best.Fraction || (t == best.Fraction && bodyIndex < best.Body)) {
            best.Hit = true;
            best.Fraction = t;
            best.Body = bodyIndex;
            best.Normal = n;
            improved = true;
        }
    }
    return improved;
}

bool PhysicsWorld::SphereBody(int32_t bodyIndex, const float3& center, float radius) const {
    const Body& b = m_Bodies[size_t(bodyIndex)];
    if (b.ShapeCount == 0 || !sphereTouchesBox(center, radius, b.Min, b.Max)) return false;
    for (int32_t s = 0; s < b.ShapeCount; ++s)
        if (m_Shapes[size_t(b.FirstShape + s)].OverlapsSphere(center, radius)) return true;
    return false;
}

namespace {

bool fillHit(bool found, const float3& start, const float3& delta, float fraction, int32_t body, Entity entity,
             const float3& normal, RaycastHit& hit) {
    if (!found) return false;
    hit.Entity = entity;
    hit.BodyIndex = body;
    hit.Fraction = fraction;
    hit.Position = start + delta * fraction;
    hit.Normal = normal;
    return true;
}

}  // namespace

bool PhysicsWorld::CastRayBruteForce(const RaycastInput& input, RaycastHit& hit) const {
    if (!finite3(input.Start) || !finite3(input.End)) return false;
    float3 delta = input.End - input.Start;
    float3 invDelta = 1.0f / delta;
    RayBest best;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) RayBody(i, input.Start, delta, invDelta, best);
    return fillHit(best.Hit, input.Start, delta, best.Fraction, best.Body,
                   best.Hit ? m_Bodies[size_t(best.Body)].BodyEntity : Entity{}, best.Normal, hit);
}

bool PhysicsWorld::CastRay(const RaycastInput& input, RaycastHit& hit) const {
    if (!m_Built) return CastRayBruteForce(input, hit);
    if (!finite3(input.Start) || !finite3(input.End)) return false;
    const float3 start = input.Start;
    const float3 delta = input.End - start;
    const float3 invDelta = 1.0f / delta;
    RayBest best;
    for (int32_t i : m_LargeBodies) RayBody(i, start, delta, invDelta, best);

    if (m_Dims.x > 0) {
        // Clip the segment to the grid; nothing outside it is in the grid.
        float t0 = 0.0f, t1 = best.Fraction;
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
            if (delta[i] == 0.0f) {
                inside = start[i] >= m_GridMin[i] && start[i] <= m_GridMax[i];
                continue;
            }
            float a = (m_GridMin[i] - start[i]) * invDelta[i];
            float b = (m_GridMax[i] - start[i]) * invDelta[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            inside = t0 <= t1;
        }
        if (inside) {
            // Walk the cells the segment crosses, nearest first, until the best hit lies behind us.
            float3 p = start + delta * t0;
            CellRange first = CellsOf(p, p);
            glm::ivec3 cell(first.X0, first.Y0, first.Z0);
            glm::ivec3 step(0);
            float3 tNext(INFINITY), tDelta(INFINITY);
            for (int i = 0; i < 3; ++i) {
                if (delta[i] > 0.0f) {
                    step[i] = 1;
                    tNext[i] = (m_GridMin[i] + float(cell[i] + 1) * m_CellSize - start[i]) * invDelta[i];
                    tDelta[i] = m_CellSize * invDelta[i];
                } else if (delta[i] < 0.0f) {
                    step[i] = -1;
                    tNext[i] = (m_GridMin[i] + float(cell[i]) * m_CellSize - start[i]) * invDelta[i];
                    tDelta[i] = -m_CellSize * invDelta[i];
                }
            }
            // Bodies span several cells; skip the ones just tested (no shared scratch needed).
            int32_t recent[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
            uint32_t recentPos = 0;
            for (;;) {
                int32_t c = CellIndex(cell.x, cell.y, cell.z);
                for (int32_t k = m_CellStart[size_t(c)], e = m_CellStart[size_t(c) + 1]; k < e; ++k) {
                    int32_t body = m_CellBodies[size_t(k)];
                    bool seen = false;
                    for (int32_t r : recent) seen |= r == body;
                    if (seen) continue;
                    recent[recentPos++ & 7u] = body;
                    RayBody(body, start, delta, invDelta, best);
                }
                int axis = tNext.x <= tNext.y ? (tNext.x <= tNext.z ? 0 : 2) : (tNext.y <= tNext.z ? 1 : 2);
                float tExit = tNext[axis];
                // Later cells start at tExit; equal fractions still need a look for the lower index.
                if (tExit > t1 || tExit > best.Fraction) break;
                cell[axis] += step[axis];
                if (cell[axis] < 0 || cell[axis] >= m_Dims[axis]) break;
                tNext[axis] += tDelta[axis];
            }
        }
    }
    return fillHit(best.Hit, start, delta, best.Fraction, best.Body,
                   best.Hit ? m_Bodies[size_t(best.Body)].BodyEntity : Entity{}, best.Normal, hit);
}

void PhysicsWorld::OverlapSphereBruteForce(const float3& center, float radius, std::vector<OverlapHit>& out) const {
    out.clear();
    if (!finite3(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i)
        if (SphereBody(i, center, radius)) out.push_back({m_Bodies[size_t(i)].BodyEntity, i});
}

void PhysicsWorld::OverlapSphere(const float3& center, float radius, std::vector<OverlapHit>& out) const {
    if (!m_Built) return OverlapSphereBruteForce(center, radius, out);
    out.clear();
    if (!finite3(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    for (int32_t i : m_LargeBodies)
        if (SphereBody(i, center, radius)) out.push_back({m_Bodies[size_t(i)].BodyEntity, i});

    float3 qmin = center - float3(radius), qmax = center + float3(radius);
    if (m_Dims.x > 0 && glm::all(glm::lessThanEqual(qmin, m_GridMax)) &&
        glm::all(glm::greaterThanEqual(qmax, m_GridMin))) {
        CellRange q = CellsOf(qmin, qmax);
        for (int32_t z = q.Z0; z <= q.Z1; ++z)
            for (int32_t y = q.Y0; y <= q.Y1; ++y)
                for (int32_t x = q.X0; x <= q.X1; ++x) {
                    int32_t c = CellIndex(x, y, z);
                    for (int32_t k = m_CellStart[size_t(c)], e = m_CellStart[size_t(c) + 1]; k < e; ++k) {
                        int32_t body = m_CellBodies[size_t(k)];
                        // A body shared by several of these cells is handled only in the first of them.
                        const CellRange& b = m_BodyCells[size_t(body)];
                        if (std::max(b.X0, q.X0) != x || std::max(b.Y0, q.Y0) != y || std::max(b.Z0, q.Z0) != z)
                            continue;
                        if (SphereBody(body, center, radius)) out.push_back({m_Bodies[size_t(body)].BodyEntity, body});
                    }
                }
    }
    if (out.size() > 1)
        std::sort(out.begin(), out.end(), [](const OverlapHit& a, const OverlapHit& b) { return a.BodyIndex < b.BodyIndex; });
}

}  // namespace eng
