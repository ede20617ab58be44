#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

// The hot box rejections use SSE2 where available (every x86-64); ENG_PHYSICS_SCALAR forces the
// plain version, which is what other targets get.
#if defined(__SSE2__) && !defined(ENG_PHYSICS_SCALAR)
#define ENG_PHYSICS_SSE2 1
#include <emmintrin.h>
#endif

namespace eng {

namespace {

bool finite3(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteMatrix(const float4x4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Bodies covering more cells than this (terrain) are kept out of the grid and tested on every query.
constexpr double kLargeBodyCells = 512.0;
// Registration in the grid is widened by this share of a cell, so rounding at cell borders never
// loses a body.
constexpr float kCellSlack = 1e-3f;
// Automatic cell edge as a multiple of the median body size.
constexpr float kAutoCellFactor = 1.0f;

bool sphereTouchesBox(const float3& center, float radius, const float3& min, const float3& max) {
    float3 q = glm::clamp(center, min, max);
    return math::distancesq(center, q) <= radius * radius;
}

}  // namespace

// A segment prepared for box rejection: a zero direction component is replaced by a tiny one, so the
// slab test needs no branches and never meets 0 * inf.
struct PhysicsWorld::Ray {
    float3 Start;
    float3 Delta;
    float3 InvDelta;

#if defined(ENG_PHYSICS_SSE2)
    __m128 StartV, InvDeltaV;
#endif

    Ray(const float3& start, const float3& end) : Start(start), Delta(end - start) {
        for (int i = 0; i < 3; ++i) InvDelta[i] = 1.0f / (Delta[i] != 0.0f ? Delta[i] : 1e-30f);
#if defined(ENG_PHYSICS_SSE2)
        StartV = _mm_setr_ps(Start.x, Start.y, Start.z, 0.0f);
        InvDeltaV = _mm_setr_ps(InvDelta.x, InvDelta.y, InvDelta.z, 0.0f);
#endif
    }

    // The same test on a cell entry, four lanes at a time where the hardware allows.
    bool TouchesEntry(const CellEntry& e, float maxT) const {
#if defined(ENG_PHYSICS_SSE2)
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));  // keep the index bits out
        __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_load_ps(&e.Min.x), xyz), StartV), InvDeltaV);
        __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_load_ps(&e.Max.x), xyz), StartV), InvDeltaV);
        __m128 lo = _mm_min_ps(t1, t2);  // lane 3 is 0: the segment's start
        __m128 hi = _mm_max_ps(t1, t2);
        lo = _mm_max_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
        lo = _mm_max_ss(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 3, 0, 1)));
        hi = _mm_min_ss(hi, _mm_min_ss(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 1, 1, 1)),
                                       _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 2, 2, 2))));
        hi = _mm_min_ss(hi, _mm_set_ss(maxT));
        return _mm_comile_ss(lo, hi);
#else
        return Touches(e.Min, e.Max, maxT);
#endif
    }

    // Conservative: bounds are padded, the exact shape tests decide.
    bool Touches(const float3& min, const float3& max, float maxT) const {
        float3 t1 = (min - Start) * InvDelta;
        float3 t2 = (max - Start) * InvDelta;
        float3 lo = glm::min(t1, t2), hi = glm::max(t1, t2);
        float enter = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
        float exit = std::min(std::min(hi.x, hi.y), std::min(hi.z, maxT));
        return enter <= exit;
    }
};

struct PhysicsWorld::RayBest {
    bool Hit = false;
    float Fraction = 1.0f;
    int32_t Body = -1;
    float3 Normal = float3(0.0f);
};

void PhysicsWorld::Clear() {
    m_Bodies.clear();
    m_BodyBounds.clear();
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
    Body body{entity, int32_t(m_Shapes.size()), 0};
    Bounds bounds{float3(INFINITY), float3(-INFINITY)};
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
            // Widen the bounds a little so the reciprocal-based rejection never drops a surface point
            // by rounding; the exact shape tests decide.
            float3 mag = glm::max(glm::abs(w.Min), glm::abs(w.Max));
            float pad = 1e-5f * (1.0f + std::max({mag.x, mag.y, mag.z}));
            w.Min -= float3(pad);
            w.Max += float3(pad);
            bounds.Min = glm::min(bounds.Min, w.Min);
            bounds.Max = glm::max(bounds.Max, w.Max);
            m_Shapes.push_back(w);
        }
        if (ok) {
            body.ShapeCount = count;
        } else {
            m_Shapes.resize(size_t(body.FirstShape));
            bounds = Bounds{float3(INFINITY), float3(-INFINITY)};
        }
    }
    m_Bodies.push_back(body);
    m_BodyBounds.push_back(bounds);
    return index;
}

int32_t PhysicsWorld::CellOf(float v, int axis) const {
    // Clamped first, so truncation is floor (and cheaper than calling it).
    float c = std::clamp((v - m_GridMin[axis]) * m_InvCell[axis], 0.0f, float(m_Dims[axis] - 1));
    return int32_t(c);
}

PhysicsWorld::CellRange PhysicsWorld::CellsOf(const float3& min, const float3& max) const {
    return {CellOf(min.x, 0), CellOf(min.y, 1), CellOf(min.z, 2), CellOf(max.x, 0), CellOf(max.y, 1), CellOf(max.z, 2)};
}

void PhysicsWorld::Build() {
    m_Built = true;
    m_Dims = glm::ivec3(0);
    m_CellSize = 0.0f;
    m_CellStart.assign(1, 0);
    m_CellBodies.clear();
    m_LargeBodies.clear();
    m_BodyCells.assign(m_Bodies.size(), CellRange{-1, -1, -1, -1, -1, -1});

    // Cell size: from the median body size unless set.
    std::vector<float> sizes;
    sizes.reserve(m_Bodies.size());
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        if (m_Bodies[i].ShapeCount == 0) continue;
        float3 e = m_BodyBounds[i].Max - m_BodyBounds[i].Min;
        sizes.push_back(std::max({e.x, e.y, e.z}));
    }
    if (sizes.empty()) return;
    float cell = m_RequestedCellSize;
    if (!(cell > 0.0f) || !std::isfinite(cell)) {
        auto mid = sizes.begin() + ptrdiff_t(sizes.size() / 2);
        std::nth_element(sizes.begin(), mid, sizes.end());
        cell = kAutoCellFactor * *mid;
    }
    cell = std::max(cell, 1e-3f);

    auto cellsCovered = [](const float3& extent, float c) {
        return (std::floor(double(extent.x) / c) + 2.0) * (std::floor(double(extent.y) / c) + 2.0) *
               (std::floor(double(extent.z) / c) + 2.0);
    };
    float3 gmin(INFINITY), gmax(-INFINITY);
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        if (m_Bodies[size_t(i)].ShapeCount == 0) continue;
        const Bounds& b = m_BodyBounds[size_t(i)];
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
    m_Cell = float3(cell);
    m_Dims = glm::ivec3(dims);
    // An axis only a few cells deep (height, on a battlefield) gets a single layer: columns are
    // cheaper to walk than thin stacks of cells.
    for (int i = 0; i < 3; ++i) {
        if (m_Dims[i] <= 4) {
            m_Dims[i] = 1;
            m_Cell[i] = std::max(extent[i], cell);
        }
    }
    m_InvCell = 1.0f / m_Cell;
    m_GridMin = gmin;
    m_GridMax = gmin + float3(m_Dims) * m_Cell;

    // Counting sort of (cell, body) pairs; bodies go in ascending order within each cell.
    size_t cellCount = size_t(m_Dims.x) * size_t(m_Dims.y) * size_t(m_Dims.z);
    m_CellStart.assign(cellCount + 1, 0);
    float slack = m_CellSize * kCellSlack;
    size_t large = 0;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        if (m_Bodies[size_t(i)].ShapeCount == 0) continue;
        if (large < m_LargeBodies.size() && m_LargeBodies[large] == i) {
            ++large;
            continue;
        }
        const Bounds& b = m_BodyBounds[size_t(i)];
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
        const Bounds& b = m_BodyBounds[size_t(i)];
        for (int32_t z = r.Z0; z <= r.Z1; ++z)
            for (int32_t y = r.Y0; y <= r.Y1; ++y)
                for (int32_t x = r.X0; x <= r.X1; ++x) {
                    uint32_t first = uint32_t(x == r.X0) | uint32_t(y == r.Y0) << 1 | uint32_t(z == r.Z0) << 2;
                    m_CellBodies[size_t(cursor[size_t(CellIndex(x, y, z))]++)] = CellEntry{b.Min, i, b.Max, first};
                }
    }
}

void PhysicsWorld::RayBody(int32_t bodyIndex, const Ray& ray, RayBest& best) const {
    const Body& b = m_Bodies[size_t(bodyIndex)];
    for (int32_t s = 0; s < b.ShapeCount; ++s) {
        const WorldShape& shape = m_Shapes[size_t(b.FirstShape + s)];
        if (b.ShapeCount > 1 && !ray.Touches(shape.Min, shape.Max, best.Fraction)) continue;
        float t;
        float3 n;
        if (!shape.CastRay(ray.Start, ray.Delta, best.Fraction, t, n)) continue;
        if (!best.Hit || t < best.Fraction || (t == best.Fraction && bodyIndex < best.Body)) {
            best.Hit = true;
            best.Fraction = t;
            best.Body = bodyIndex;
            best.Normal = n;
        }
    }
}

bool PhysicsWorld::SphereBody(int32_t bodyIndex, const float3& center, float radius) const {
    const Body& b = m_Bodies[size_t(bodyIndex)];
    for (int32_t s = 0; s < b.ShapeCount; ++s)
        if (m_Shapes[size_t(b.FirstShape + s)].OverlapsSphere(center, radius)) return true;
    return false;
}

namespace {

bool validRay(const RaycastInput& input) { return finite3(input.Start) && finite3(input.End); }

}  // namespace

bool PhysicsWorld::CastRayBruteForce(const RaycastInput& input, RaycastHit& hit) const {
    if (!validRay(input)) return false;
    Ray ray(input.Start, input.End);
    RayBest best;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const Bounds& b = m_BodyBounds[size_t(i)];
        if (ray.Touches(b.Min, b.Max, best.Fraction)) RayBody(i, ray, best);
    }
    if (!best.Hit) return false;
    hit.Entity = m_Bodies[size_t(best.Body)].BodyEntity;
    hit.BodyIndex = best.Body;
    hit.Fraction = best.Fraction;
    hit.Position = ray.Start + ray.Delta * best.Fraction;
    hit.Normal = best.Normal;
    return true;
}

bool PhysicsWorld::CastRay(const RaycastInput& input, RaycastHit& hit) const {
    if (!m_Built) return CastRayBruteForce(input, hit);
    if (!validRay(input)) return false;
    const Ray ray(input.Start, input.End);
    RayBest best;
    for (int32_t i : m_LargeBodies) RayBody(i, ray, best);  // whole shapes; their bounds are most of the world

    // Clip the segment to the grid; nothing outside it is in the grid.
    float t0 = 0.0f, t1 = best.Fraction;
    bool inside = m_Dims.x > 0;
    for (int i = 0; i < 3 && inside; ++i) {
        if (ray.Delta[i] == 0.0f) {
            inside = ray.Start[i] >= m_GridMin[i] && ray.Start[i] <= m_GridMax[i];
            continue;
        }
        float a = (m_GridMin[i] - ray.Start[i]) * ray.InvDelta[i];
        float b = (m_GridMax[i] - ray.Start[i]) * ray.InvDelta[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        inside = t0 <= t1;
    }
    if (inside) {
        // Walk the cells the segment crosses, nearest first, until the best hit lies behind us.
        float3 p = ray.Start + ray.Delta * t0;
        glm::ivec3 cell(CellOf(p.x, 0), CellOf(p.y, 1), CellOf(p.z, 2));
        glm::ivec3 step(0);
        float3 tNext(INFINITY), tDelta(INFINITY);
        for (int i = 0; i < 3; ++i) {
            float d = ray.Delta[i];
            if (d > 0.0f) {
                step[i] = 1;
                tNext[i] = (m_GridMin[i] + float(cell[i] + 1) * m_Cell[i] - ray.Start[i]) * ray.InvDelta[i];
                tDelta[i] = m_Cell[i] * ray.InvDelta[i];
            } else if (d < 0.0f) {
                step[i] = -1;
                tNext[i] = (m_GridMin[i] + float(cell[i]) * m_Cell[i] - ray.Start[i]) * ray.InvDelta[i];
                tDelta[i] = -m_Cell[i] * ray.InvDelta[i];
            }
        }
        // Bodies span several cells; skip the ones just tested (no shared scratch needed).
        int32_t recent[4] = {-1, -1, -1, -1};
        uint32_t recentPos = 0;
        for (;;) {
            int32_t c = CellIndex(cell.x, cell.y, cell.z);
            for (int32_t k = m_CellStart[size_t(c)], e = m_CellStart[size_t(c) + 1]; k < e; ++k) {
                const CellEntry& entry = m_CellBodies[size_t(k)];
                int32_t body = entry.Body;
                if (recent[0] == body || recent[1] == body || recent[2] == body || recent[3] == body) continue;
                recent[recentPos++ & 3u] = body;
                if (ray.TouchesEntry(entry, best.Fraction)) RayBody(body, ray, best);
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
    if (!best.Hit) return false;
    hit.Entity = m_Bodies[size_t(best.Body)].BodyEntity;
    hit.BodyIndex = best.Body;
    hit.Fraction = best.Fraction;
    hit.Position = ray.Start + ray.Delta * best.Fraction;
    hit.Normal = best.Normal;
    return true;
}

void PhysicsWorld::OverlapSphereBruteForce(const float3& center, float radius, std::vector<OverlapHit>& out) const {
    out.clear();
    if (!finite3(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const Bounds& b = m_BodyBounds[size_t(i)];
        if (sphereTouchesBox(center, radius, b.Min, b.Max) && SphereBody(i, center, radius))
            out.push_back({m_Bodies[size_t(i)].BodyEntity, i});
    }
}

void PhysicsWorld::OverlapSphere(const float3& center, float radius, std::vector<OverlapHit>& out) const {
    if (!m_Built) return OverlapSphereBruteForce(center, radius, out);
    out.clear();
    if (!finite3(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    for (int32_t i : m_LargeBodies)
        if (SphereBody(i, center, radius)) out.push_back({m_Bodies[size_t(i)].BodyEntity, i});  // whole shapes

    const float3 qmin = center - float3(radius), qmax = center + float3(radius);
    if (m_Dims.x > 0 && qmin.x <= m_GridMax.x && qmin.y <= m_GridMax.y && qmin.z <= m_GridMax.z &&
        qmax.x >= m_GridMin.x && qmax.y >= m_GridMin.y && qmax.z >= m_GridMin.z) {
        const CellRange q = CellsOf(qmin, qmax);
        const float r2 = radius * radius;
#if defined(ENG_PHYSICS_SSE2)
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));  // keep the index bits out
        const __m128 c = _mm_setr_ps(center.x, center.y, center.z, 0.0f);
#endif
        for (int32_t z = q.Z0; z <= q.Z1; ++z)
            for (int32_t y = q.Y0; y <= q.Y1; ++y) {
                // The cells of one row are adjacent in the cell arrays: walk them as one run. A body
                // spanning several query cells is reported from the first of them only, so bodies
                // past the run's first cell must start in their cell along x, and on the other axes
                // the same holds outside the query's first row and layer.
                const uint32_t rowEdge = uint32_t(y == q.Y0) << 1 | uint32_t(z == q.Z0) << 2;
                const int32_t row = CellIndex(0, y, z);
                const int32_t begin = m_CellStart[size_t(row + q.X0)];
                const int32_t split = m_CellStart[size_t(row + q.X0 + 1)];
                const int32_t end = m_CellStart[size_t(row + q.X1 + 1)];
                for (int32_t k = begin; k < end; ++k) {
                    const CellEntry& e = m_CellBodies[size_t(k)];
                    uint32_t edge = rowEdge | uint32_t(k < split);
                    if ((e.First | edge) != 7u) continue;
#if defined(ENG_PHYSICS_SSE2)
                    __m128 d = _mm_max_ps(_mm_sub_ps(_mm_and_ps(_mm_load_ps(&e.Min.x), xyz), c),
                                          _mm_sub_ps(c, _mm_and_ps(_mm_load_ps(&e.Max.x), xyz)));
                    d = _mm_max_ps(d, _mm_setzero_ps());
                    d = _mm_mul_ps(d, d);
                    __m128 sum = _mm_add_ss(_mm_add_ss(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(1, 1, 1, 1))),
                                            _mm_movehl_ps(d, d));
                    if (_mm_cvtss_f32(sum) > r2) continue;
#else
                    float dx = std::max(std::max(e.Min.x - center.x, center.x - e.Max.x), 0.0f);
                    float dy = std::max(std::max(e.Min.y - center.y, center.y - e.Max.y), 0.0f);
                    float dz = std::max(std::max(e.Min.z - center.z, center.z - e.Max.z), 0.0f);
                    if (dx * dx + dy * dy + dz * dz > r2) continue;
#endif
                    if (SphereBody(e.Body, center, radius)) out.push_back({m_Bodies[size_t(e.Body)].BodyEntity, e.Body});
                }
            }
    }
    // Back into body order; the lists are short and nearly sorted.
    for (size_t i = 1; i < out.size(); ++i) {
        OverlapHit h = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1].BodyIndex > h.BodyIndex; --j) out[j] = out[j - 1];
        out[j] = h;
    }
}

}  // namespace eng
