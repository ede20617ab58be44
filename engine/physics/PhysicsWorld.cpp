#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ecs/JobSystem.h"
#include "engine/physics/ShapeTests.h"

namespace eng {

using shapetests::QueryRay;
using shapetests::QuerySphere;

namespace {

bool finite3(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteMatrix(const float4x4& m) {
    // x * 0 is 0 for every finite x and NaN otherwise.
    float acc = 0.0f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) acc += m[c][r] * 0.0f;
    return acc == 0.0f;
}

// Bodies covering more cells than this (terrain) are kept out of the grid and tested on every query.
constexpr float kLargeBodyCells = 512.0f;
// Registration in the grid is widened by this share of a cell, so rounding at cell borders never
// loses a body.
constexpr float kCellSlack = 1e-3f;
// Automatic cell edge as a multiple of the median body size, grown until there are at most
// kCellsPerBody cells per body: four bounds are tested at once, so a cell holding a few bodies costs
// little more than one holding one, and a coarser grid means fewer cells per query and fewer entries
// to build.
constexpr float kAutoCellFactor = 1.0f;
constexpr double kCellsPerBody = 0.5;
// An axis at most this many cells deep gets a single layer.
constexpr double kThinAxisCells = 4.0;

// Cell entries: body index << kFlagBits | flags. Flag bit i: the body's lowest cell along axis i;
// bit 3 + i: its highest.
constexpr uint32_t kFlagBits = 6;
constexpr uint32_t kLowestFlags = 7;
// Bodies past what an entry can name are kept aside with the large ones.
constexpr int32_t kMaxGridBodies = int32_t(1u << (32 - kFlagBits));
// A cell entry's shape word is first shape << 3 | count - 1: a body takes at most MaxShapes shape
// places, so every grid body's first shape lies below kMaxGridBodies * MaxShapes.
static_assert(PhysicsCollider::MaxShapes <= 8 && uint64_t(kMaxGridBodies) * PhysicsCollider::MaxShapes <= (uint64_t(1) << 29));
// Half the width of the window round the last median size that the next median is looked for in,
// as a share of it: the battle's median moves by a few parts in 100,000 a step (nine steps in
// ten land inside), and a few to a few hundred sizes fall inside.
constexpr float kMedianWindow = 1.0f / 1024.0f;
// Bodies per batch when their cells are worked out and listed by band.
constexpr int kRangeBatch = 1024;

// One lane's bits set, for stepping one axis of four-lane values.
alignas(16) const uint32_t kLane[3][4] = {{~0u, 0, 0, 0}, {0, ~0u, 0, 0}, {0, 0, ~0u, 0}};

// Whole cells an extent spans at most, for an edge with reciprocal inv.
float cellsAcross(float extent, float inv) {
    float c = std::min(extent * inv, 1e9f);  // keeps the truncation below in range
    return float(int32_t(c)) + 2.0f;
}

// Runs fn(begin, end) over batches of at most batchSize indices on the workers.
template <class F>
void ForBatches(int count, int batchSize, const F& fn) {
    JobSystem::ParallelForBatch(count, batchSize, fn);
}

// Ascending order of distinct values. Short lists (most queries) go by rank, without branches
// that depend on the values.
void sortSmall(uint32_t* v, int n) {
    if (n > 16) {
        std::sort(v, v + n);
        return;
    }
    uint32_t sorted[16];
    for (int i = 0; i < n; ++i) {
        int rank = 0;
        for (int j = 0; j < n; ++j) rank += v[j] < v[i];
        sorted[rank] = v[i];
    }
    for (int i = 0; i < n; ++i) v[i] = sorted[i];
}

}  // namespace

struct PhysicsWorld::RayBest {
    bool Hit = false;
    float Fraction = 1.0f;
    int32_t Body = -1;
    float3 Normal = float3(0.0f);

    // A hit at t <= Fraction; equal fractions go to the lower body index.
    void Offer(float t, int32_t body, const float3& normal) {
        if (!Hit || t < Fraction || body < Body) {
            Hit = true;
            Fraction = t;
            Body = body;
            Normal = normal;
        }
    }
};

void PhysicsWorld::Clear() {
    m_Bodies.clear();
    m_BodyBounds.clear();
    m_Shapes.clear();
    m_SizedBodies = 0;
    m_Tallied = false;
    m_Built = false;
    m_Dims = glm::ivec3(0);
    m_CellStart.clear();
    m_Blocks.clear();
    m_LargeBodies.clear();
}

float PhysicsWorld::SizeOf(const Body& body, const Bounds& b) {
    return body.ShapeCount == 0 ? NAN : std::max({b.Max[0] - b.Min[0], b.Max[1] - b.Min[1], b.Max[2] - b.Min[2]});
}

bool PhysicsWorld::PlaceBody(Body& body, Bounds& bounds, const float4x4& localToWorld,
                            const PhysicsCollider& collider, ShapeRoom* shapes) {
    using namespace lanes;
    V4 lo = Set(INFINITY, INFINITY, INFINITY, 0.0f), hi = Set(-INFINITY, -INFINITY, -INFINITY, 0.0f);
    bool ok = true;
    const int32_t count = std::clamp(collider.ShapeCount, int32_t(0), PhysicsCollider::MaxShapes);
    body.ShapeCount = 0;
    if (count > 0 && finiteMatrix(localToWorld)) {
        // Scale and unit axes from the same squared lengths (what math::scale and normalizesafe give).
        float scale = 0.0f;
        glm::mat3 basis(1.0f);
        for (int c = 0; c < 3; ++c) {
            const float3 column(localToWorld[c]);
            const float lsq = math::dot(column, column);
            scale = std::max(scale, std::sqrt(lsq));
            if (lsq > math::FLT_MIN_NORMAL) basis[c] = column * (1.0f / std::sqrt(lsq));
        }
        for (int32_t i = 0; i < count && ok; ++i) {
            WorldShape& w = *::new (static_cast<void*>(shapes + i)) WorldShape{};
            WorldShape::Place(collider.Shapes[i], localToWorld, basis, scale, w);
            ok = w.IsFinite();
            // Widen the bounds a little so the reciprocal-based rejection never drops a surface point
            // by rounding; the exact shape tests decide.
            V4 min = Load(w.Min), max = Load(w.Max);
            const float pad = 1e-5f * (1.0f + Max3(Max(Abs(min), Abs(max))));
            const V4 pad4 = Set(pad, pad, pad, 0.0f);
            min = Sub(min, pad4);
            max = Add(max, pad4);
            Store(w.Min, min);
            Store(w.Max, max);
            lo = Min(lo, min);
            hi = Max(hi, max);
        }
        if (ok) {
            body.ShapeCount = count;
        } else {
            lo = Set(INFINITY, INFINITY, INFINITY, 0.0f);
            hi = Set(-INFINITY, -INFINITY, -INFINITY, 0.0f);
        }
    }
    Store(bounds.Min, lo);
    Store(bounds.Max, hi);
    return ok;
}

int32_t PhysicsWorld::AddBody(Entity entity, const float4x4& localToWorld, const PhysicsCollider& collider) {
    m_Built = false;
    m_Tallied = false;
    const int32_t index = int32_t(m_Bodies.size());
    Body& body = m_Bodies.emplace_back(Body{entity, int32_t(m_Shapes.size()), 0});
    Bounds& bounds = m_BodyBounds.emplace_back(Bounds{});
    m_Shapes.resize(size_t(body.FirstShape + std::clamp(collider.ShapeCount, int32_t(0), PhysicsCollider::MaxShapes)));
    PlaceBody(body, bounds, localToWorld, collider, m_Shapes.data() + body.FirstShape);
    m_Shapes.resize(size_t(body.FirstShape + body.ShapeCount));
    return index;
}

void PhysicsWorld::AddBodies(const BodySource* bodies, int32_t count) {
    AddFrom(count, [bodies](int32_t begin, int32_t end, const auto& fn) {
        for (int32_t i = begin; i < end; ++i) fn(i, bodies[i].BodyEntity, *bodies[i].LocalToWorld, *bodies[i].Collider);
    });
}

void PhysicsWorld::AddBodyRuns(const BodyRun* runs, int32_t runCount) {
    m_RunFirst.resize(size_t(std::max(runCount, 0)));
    int32_t count = 0;
    for (int32_t k = 0; k < runCount; ++k) {
        m_RunFirst[size_t(k)] = count;
        count += std::max(runs[k].Count, int32_t(0));
    }
    const int32_t* runFirst = m_RunFirst.data();
    AddFrom(count, [runs, runFirst, runCount](int32_t begin, int32_t end, const auto& fn) {
        // The last run starting at or before begin (empty runs share their first with the next).
        int32_t k = int32_t(std::upper_bound(runFirst, runFirst + runCount, begin) - runFirst) - 1;
        for (int32_t i = begin; i < end; ++k) {
            const BodyRun& run = runs[k];
            for (int32_t j = i - runFirst[k]; j < run.Count && i < end; ++j, ++i)
                fn(i, run.Entities[j], run.LocalToWorlds[j], run.Colliders[j]);
        }
    });
}

float PhysicsWorld::CellFor(float medianSize) const {
    float cell = m_RequestedCellSize;
    if (!(cell > 0.0f) || !std::isfinite(cell)) cell = kAutoCellFactor * medianSize;
    return std::max(cell, 1e-3f);
}

namespace {
// Whether a body with these bounds covers too many cells of edge 1 / inv for the grid.
bool tooLargeForGrid(const float* min, const float* max, float inv) {
    return cellsAcross(max[0] - min[0], inv) * cellsAcross(max[1] - min[1], inv) * cellsAcross(max[2] - min[2], inv) >
           kLargeBodyCells;
}
}  // namespace

template <class Sources>
void PhysicsWorld::AddFrom(int32_t count, const Sources& sources) {
    using namespace lanes;
    if (count <= 0) return;
    m_Built = false;
    const size_t first = m_Bodies.size();
    m_Bodies.resize(first + size_t(count));
    m_BodyBounds.resize(first + size_t(count));
    if (m_BodyCells.size() < first + size_t(count)) m_BodyCells.resize(first + size_t(count));
    Body* placed = m_Bodies.data() + first;
    // Each batch places its shapes one after another in a room of its own, big enough for its
    // bodies' most shapes, so the shape counts need no pass (and no sum) of their own. A batch's
    // unused rooms are never written, so they cost address space only.
    constexpr int PlaceBatch = 256;
    const int32_t shapeBase = int32_t(m_Shapes.size());
    m_Shapes.resize(size_t(shapeBase) + size_t(count) * size_t(PhysicsCollider::MaxShapes));
    // Each body's size for Build's cell size is taken while its bounds are at hand, as long as
    // every body before it has one; so is its tally against the last median.
    const bool sized = m_SizedBodies == int32_t(first);
    if (sized) {
        m_Sizes.resize(first + size_t(count));
        m_SizedBodies = int32_t(first) + count;
    }
    if (first == 0) {
        m_Tallied = true;
        m_WindowLo = m_LastMedian - m_LastMedian * kMedianWindow;
        m_WindowHi = m_LastMedian + m_LastMedian * kMedianWindow;
        if (!std::isfinite(m_WindowHi)) m_WindowLo = m_WindowHi = 0.0f;  // an edge of 0 would make 0 * inf
        m_Tallies.clear();
    }
    const bool tally = sized && m_Tallied;
    m_Tallied = tally;
    const int batches = (count + PlaceBatch - 1) / PlaceBatch;
    const size_t firstTally = m_Tallies.size();
    if (tally) {
        m_Tallies.resize(firstTally + size_t(batches));
        m_WindowSizes.resize(first + size_t(count));
    }
    // The cell edge grows with the median, so a body of few enough cells for the largest edge
    // the window allows is large for none, and one of too many for the smallest is large for all.
    const float lo = m_WindowLo, hi = m_WindowHi;
    const float invFewest = 1.0f / CellFor(hi), invMost = 1.0f / CellFor(lo);
    ForBatches(count, PlaceBatch, [&](int begin, int end) {
        int32_t nextShape = shapeBase + begin * PhysicsCollider::MaxShapes;
        V4 gridLo = Splat(INFINITY), gridHi = Splat(-INFINITY);
        Tally t = {};
        float* window = tally ? m_WindowSizes.data() + first + size_t(begin) : nullptr;
        sources(begin, end, [&](int32_t i, Entity entity, const float4x4& localToWorld, const PhysicsCollider& collider) {
            placed[i] = Body{entity, nextShape, 0};
            Bounds& bounds = m_BodyBounds[first + size_t(i)];
            PlaceBody(placed[i], bounds, localToWorld, collider, m_Shapes.data() + placed[i].FirstShape);
            nextShape += placed[i].ShapeCount;
            if (!sized) return;
            const float size = SizeOf(placed[i], bounds);
            m_Sizes[first + size_t(i)] = size;
            if (!tally) return;
            // X0 as Build marks it: -1 empty, -2 large, 0 in the grid; -3 not yet known.
            CellRange& r = m_BodyCells[first + size_t(i)];
            r.X0 = -1;
            if (placed[i].ShapeCount == 0) return;
            ++t.Sized;
            t.Below += size < lo;
            if (lo <= size && size <= hi) window[t.Inside++] = size;
            if (int32_t(first) + i >= kMaxGridBodies || tooLargeForGrid(bounds.Min, bounds.Max, invFewest)) {
                r.X0 = -2;
                ++t.Large;
            } else if (tooLargeForGrid(bounds.Min, bounds.Max, invMost)) {
                r.X0 = -3;
                ++t.Unsure;
            } else {
                r.X0 = 0;
                gridLo = Min(gridLo, Load(bounds.Min));
                gridHi = Max(gridHi, Load(bounds.Max));
            }
        });
        if (!tally) return;
        Store(t.Grid.Min, gridLo);
        Store(t.Grid.Max, gridHi);
        t.First = int32_t(first) + begin;
        t.End = int32_t(first) + end;
        m_Tallies[firstTally + size_t(begin / PlaceBatch)] = t;
    });
}

void PhysicsWorld::Build() {
    using namespace lanes;
    m_Built = true;
    m_Dims = glm::ivec3(0);
    m_CellSize = 0.0f;
    m_CellStart.assign(1, 0);
    m_Blocks.clear();
    m_LargeBodies.clear();
    const int32_t bodyCount = int32_t(m_Bodies.size());
    m_BodyCells.resize(size_t(bodyCount));

    // Cell size: from the median body size unless set. The tally of AddBodies may already show
    // the median unchanged; else sizes per body in parallel (NaN for an empty body), then the
    // empty ones left out and the median picked.
    const bool tallied = m_Tallied && m_SizedBodies == bodyCount;
    const bool automatic = !(m_RequestedCellSize > 0.0f) || !std::isfinite(m_RequestedCellSize);
    int32_t sizedCount = 0, below = 0, inside = 0;
    if (tallied)
        for (const Tally& t : m_Tallies) {
            sizedCount += t.Sized;
            below += t.Below;
            inside += t.Inside;
        }
    // The median is the size of rank sizedCount / 2 (what nth_element leaves there); when that rank
    // falls inside the window, it is the same rank among the window's sizes.
    const int32_t middle = sizedCount / 2;
    const bool inWindow = tallied && below <= middle && middle < below + inside;
    float median = m_LastMedian;
    if (automatic && inWindow) {
        m_Window.clear();
        for (const Tally& t : m_Tallies)
            m_Window.insert(m_Window.end(), m_WindowSizes.begin() + t.First, m_WindowSizes.begin() + t.First + t.Inside);
        auto mid = m_Window.begin() + ptrdiff_t(middle - below);
        std::nth_element(m_Window.begin(), mid, m_Window.end());
        median = *mid;
    } else if (!tallied || automatic) {
        // Bodies added together have theirs already.
        const int32_t alreadySized = std::min(m_SizedBodies, bodyCount);
        m_Sizes.resize(size_t(bodyCount));
        if (alreadySized < bodyCount)
            ForBatches(bodyCount - alreadySized, 2048, [&](int begin, int end) {
                for (int32_t i = alreadySized + begin; i < alreadySized + end; ++i)
                    m_Sizes[size_t(i)] = SizeOf(m_Bodies[size_t(i)], m_BodyBounds[size_t(i)]);
            });
        size_t sized = 0;
        for (int32_t i = 0; i < bodyCount; ++i)
            if (m_Bodies[size_t(i)].ShapeCount != 0) m_Sizes[sized++] = m_Sizes[size_t(i)];
        m_Sizes.resize(sized);
        sizedCount = int32_t(sized);
        if (automatic && sized > 0) {
            auto mid = m_Sizes.begin() + ptrdiff_t(sized / 2);
            std::nth_element(m_Sizes.begin(), mid, m_Sizes.end());
            median = *mid;
        }
    }
    m_SizedBodies = 0;  // the sizes are no longer in body order
    m_Tallied = false;
    if (sizedCount == 0) return;
    if (automatic) m_LastMedian = median;
    float cell = CellFor(median);

    // Sort out the large bodies; X0 = 0 marks the grid's, -2 the large ones. Batches of a fixed
    // size, their bounds combined in batch order, so the grid is the same with any worker count.
    // AddBodies did it already if it guessed this cell edge.
    const float inv = 1.0f / cell;
    V4 gmin4 = Splat(INFINITY), gmax4 = Splat(-INFINITY);
    if (tallied && CellFor(m_WindowLo) <= cell && cell <= CellFor(m_WindowHi)) {
        // AddBodies sorted them out for this edge, but for the few it could not tell.
        for (const Tally& t : m_Tallies) {
            gmin4 = Min(gmin4, Load(t.Grid.Min));
            gmax4 = Max(gmax4, Load(t.Grid.Max));
            if (t.Large == 0 && t.Unsure == 0) continue;
            for (int32_t i = t.First; i < t.End; ++i) {
                CellRange& r = m_BodyCells[size_t(i)];
                if (r.X0 == -3) {
                    const Bounds& b = m_BodyBounds[size_t(i)];
                    r.X0 = tooLargeForGrid(b.Min, b.Max, inv) ? -2 : 0;
                    if (r.X0 == 0) {
                        gmin4 = Min(gmin4, Load(b.Min));
                        gmax4 = Max(gmax4, Load(b.Max));
                    }
                }
                if (r.X0 == -2) {
                    m_LargeBodies.push_back(i);
                    r.X0 = -1;
                }
            }
        }
    } else {
        constexpr int ClassifyBatch = 2048;
        m_BatchBounds.resize(size_t((bodyCount + ClassifyBatch - 1) / ClassifyBatch));
        m_BatchLarge.resize(m_BatchBounds.size());
        ForBatches(bodyCount, ClassifyBatch, [&](int begin, int end) {
            V4 lo = Splat(INFINITY), hi = Splat(-INFINITY);
            int32_t large = 0;
            for (int32_t i = begin; i < end; ++i) {
                CellRange& r = m_BodyCells[size_t(i)];
                r.X0 = -1;
                if (m_Bodies[size_t(i)].ShapeCount == 0) continue;
                const Bounds& b = m_BodyBounds[size_t(i)];
                if (tooLargeForGrid(b.Min, b.Max, inv) || i >= kMaxGridBodies) {
                    r.X0 = -2;
                    ++large;
                    continue;
                }
                r.X0 = 0;
                lo = Min(lo, Load(b.Min));
                hi = Max(hi, Load(b.Max));
            }
            m_BatchLarge[size_t(begin / ClassifyBatch)] = large;
            Bounds& batch = m_BatchBounds[size_t(begin / ClassifyBatch)];
            Store(batch.Min, lo);
            Store(batch.Max, hi);
        });
        for (const Bounds& batch : m_BatchBounds) {
            gmin4 = Min(gmin4, Load(batch.Min));
            gmax4 = Max(gmax4, Load(batch.Max));
        }
        // Most batches hold no large body and need no second look.
        for (size_t batch = 0; batch < m_BatchLarge.size(); ++batch) {
            if (m_BatchLarge[batch] == 0) continue;
            for (int32_t i = int32_t(batch) * ClassifyBatch; i < std::min(bodyCount, int32_t(batch + 1) * ClassifyBatch); ++i) {
                CellRange& r = m_BodyCells[size_t(i)];
                if (r.X0 == -2) {
                    m_LargeBodies.push_back(i);
                    r.X0 = -1;
                }
            }
        }
    }
    float gminA[4], gmaxA[4];
    Store(gminA, gmin4);
    Store(gmaxA, gmax4);
    float3 gmin(gminA[0], gminA[1], gminA[2]), gmax(gmaxA[0], gmaxA[1], gmaxA[2]);
    if (!(gmin.x <= gmax.x)) return;  // only large bodies

    // Keep the cell count proportional to the body count, whatever the spread of the bodies (a few
    // bodies to a cell suit the four-lane tests); a size set by hand is honoured up to a fixed memory
    // bound. Axes that end up a single layer (below) count once.
    double maxCells = m_RequestedCellSize > 0.0f ? double(1 << 22) : std::max(64.0, kCellsPerBody * double(bodyCount));
    float margin = cell * kCellSlack;
    gmin -= float3(margin);
    gmax += float3(margin);
    float3 extent = gmax - gmin;
    glm::dvec3 dims;
    for (;;) {
        dims = glm::max(glm::ceil(glm::dvec3(extent) / double(cell)), glm::dvec3(1.0));
        glm::dvec3 layers = glm::mix(dims, glm::dvec3(1.0), glm::lessThanEqual(dims, glm::dvec3(kThinAxisCells)));
        if (layers.x * layers.y * layers.z <= maxCells) break;
        cell *= 1.25f;
    }
    m_CellSize = cell;
    m_Cell = float3(cell);
    m_Dims = glm::ivec3(dims);
    // An axis only a few cells deep (height, on a battlefield) gets a single layer: columns are
    // cheaper to walk than thin stacks of cells.
    for (int i = 0; i < 3; ++i) {
        if (m_Dims[i] <= int(kThinAxisCells)) {
            m_Dims[i] = 1;
            m_Cell[i] = std::max(extent[i], cell);
        }
    }
    m_InvCell = 1.0f / m_Cell;
    m_GridMin = gmin;
    m_GridMax = gmin + float3(m_Dims) * m_Cell;
    for (int i = 0; i < 3; ++i) {
        m_Rows.Min[i] = m_GridMin[i];
        m_Rows.Max[i] = m_GridMax[i];
        m_Rows.Cell[i] = m_Cell[i];
        m_Rows.InvCell[i] = m_InvCell[i];
        m_Rows.LastCell[i] = float(m_Dims[i] - 1);
    }

    // Counting sort of (cell, body) pairs: count per cell, give each cell whole blocks, then place
    // the bodies from the last down so each cell lists them in ascending order. The grid is split
    // into bands of columns (a battlefield's grid is a few rows deep but hundreds of cells wide),
    // each counted and filled by one task. Each batch of bodies lists its bodies per band, in
    // ascending order, so a band's task visits its bodies in the order one thread would and every
    // cell comes out the same with any worker count.
    const size_t cellCount = size_t(m_Dims.x) * size_t(m_Dims.y) * size_t(m_Dims.z);
    // Room for the most cells this body count is given, and a quarter more as bodies come and go,
    // so a battle whose bodies spread out or close up keeps its storage. A cell size set by hand
    // takes only what it uses.
    const size_t mostCells = m_RequestedCellSize > 0.0f ? cellCount : size_t(maxCells) + size_t(maxCells) / 4 + 1;
    if (m_CellFill.capacity() < cellCount) m_CellFill.reserve(std::max(cellCount, mostCells));
    if (m_CellStart.capacity() < cellCount + 1) m_CellStart.reserve(std::max(cellCount, mostCells) + 1);
    if (m_ColumnBand.capacity() < size_t(m_Dims.x)) m_ColumnBand.reserve(std::max(cellCount, mostCells));
    m_CellFill.assign(cellCount, 0);
    int32_t* fill = m_CellFill.data();
    const float slack = m_CellSize * kCellSlack;
    const V4 origin = Set(gmin.x + slack, gmin.y + slack, gmin.z + slack, 0.0f);
    const V4 originHi = Set(gmin.x - slack, gmin.y - slack, gmin.z - slack, 0.0f);
    const V4 invCell = Load(m_Rows.InvCell);
    const V4 lastCell = Load(m_Rows.LastCell);
    m_BandColumns = std::max(1, m_Dims.x / std::max(1, 2 * JobSystem::WorkerCount()));
    m_BandCount = (m_Dims.x + m_BandColumns - 1) / m_BandColumns;
    m_ColumnBand.resize(size_t(m_Dims.x));  // a division per body would cost more than the table
    for (int32_t x = 0; x < m_Dims.x; ++x) m_ColumnBand[size_t(x)] = x / m_BandColumns;
    m_RangeBatches = (bodyCount + kRangeBatch - 1) / kRangeBatch;
    if (m_BandBodies.size() < size_t(m_RangeBatches)) m_BandBodies.resize(size_t(m_RangeBatches));
    // Bands number under four a worker (and one more), whatever the grid's width.
    const size_t bandStarts = size_t(m_RangeBatches) * size_t(m_BandCount + 1);
    if (m_BandStart.capacity() < bandStarts)
        m_BandStart.reserve(std::max(bandStarts, size_t(m_RangeBatches + 1) * size_t(4 * JobSystem::WorkerCount() + 2)));
    m_BandStart.resize(bandStarts);
    ForBatches(bodyCount, kRangeBatch, [&](int begin, int end) {
        const int32_t bandCount = m_BandCount;
        const int32_t* columnBand = m_ColumnBand.data();
        int32_t* bandStart = m_BandStart.data() + size_t(begin / kRangeBatch) * size_t(bandCount + 1);
        std::fill(bandStart, bandStart + bandCount + 1, 0);
        int32_t bands[kRangeBatch][2];  // each body's first and last band (first > last: none)
        for (int32_t i = begin; i < end; ++i) {
            CellRange& r = m_BodyCells[size_t(i)];
            bands[i - begin][0] = 0;
            bands[i - begin][1] = -1;
            if (r.X0 < 0) continue;
            const Bounds& b = m_BodyBounds[size_t(i)];
            // (min - slack - gridMin) / cell, clamped into the grid, where truncation is floor.
            int32_t lo[4], hi[4];
            ToInt(Min(Max(Mul(Sub(Load(b.Min), origin), invCell), Zero()), lastCell), lo);
            ToInt(Min(Max(Mul(Sub(Load(b.Max), originHi), invCell), Zero()), lastCell), hi);
            r = CellRange{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
            bands[i - begin][0] = columnBand[r.X0];
            bands[i - begin][1] = columnBand[r.X1];
            for (int32_t band = bands[i - begin][0]; band <= bands[i - begin][1]; ++band) ++bandStart[band + 1];
        }
        // Each band's count becomes its first slot, then its slots are filled in body order,
        // which leaves each entry at the next band's first slot: shifted back into place.
        for (int32_t band = 0; band < bandCount; ++band) bandStart[band + 1] += bandStart[band];
        std::vector<int32_t>& list = m_BandBodies[size_t(begin / kRangeBatch)];
        // Room for each body in two bands at once, so the lists stop growing as the armies close up.
        const size_t listed = size_t(bandStart[bandCount]);
        if (list.capacity() < std::max(listed, size_t(2 * (end - begin))))
            list.reserve(std::max(listed + listed / 2, size_t(2 * (end - begin))));
        list.resize(listed);
        for (int32_t i = begin; i < end; ++i)
            for (int32_t band = bands[i - begin][0]; band <= bands[i - begin][1]; ++band) list[size_t(bandStart[band]++)] = i;
        for (int32_t band = bandCount; band > 0; --band) bandStart[band] = bandStart[band - 1];
        bandStart[0] = 0;
    });
    ForBatches(m_BandCount, 1, [&](int band, int) { CountCells(band); });
    m_CellStart.resize(cellCount + 1);
    int32_t* start = m_CellStart.data();
    int32_t blockCount = 0;
    for (size_t c = 0; c < cellCount; ++c) {
        start[c] = blockCount;
        blockCount += (fill[c] + 3) >> 2;
    }
    start[cellCount] = blockCount;
    if (m_Blocks.capacity() < size_t(blockCount)) m_Blocks.reserve(size_t(blockCount) + size_t(blockCount) / 2);
    m_Blocks.resize(size_t(blockCount));
    ForBatches(m_BandCount, 1, [&](int band, int) { FillCells(band); });
}

void PhysicsWorld::CountCells(int32_t band) {
    int32_t* fill = m_CellFill.data();
    const int32_t dimX = m_Dims.x, dimY = m_Dims.y;
    const int32_t xBegin = band * m_BandColumns, xEnd = std::min(dimX, xBegin + m_BandColumns);
    for (int32_t batch = 0; batch < m_RangeBatches; ++batch) {
        const int32_t* bandStart = m_BandStart.data() + size_t(batch) * size_t(m_BandCount + 1);
        const int32_t* list = m_BandBodies[size_t(batch)].data();
        for (int32_t k = bandStart[band]; k < bandStart[band + 1]; ++k) {
            const CellRange& r = m_BodyCells[size_t(list[k])];
            const int32_t x0 = std::max(r.X0, xBegin), x1 = std::min(r.X1, xEnd - 1);
            for (int32_t z = r.Z0; z <= r.Z1; ++z)
                for (int32_t y = r.Y0; y <= r.Y1; ++y) {
                    int32_t* row = fill + (z * dimY + y) * dimX;
                    for (int32_t x = x0; x <= x1; ++x) ++row[x];
                }
        }
    }
}

void PhysicsWorld::FillCells(int32_t band) {
    int32_t* fill = m_CellFill.data();
    const int32_t* start = m_CellStart.data();
    CellBlock* blocks = m_Blocks.data();
    const int32_t dimX = m_Dims.x, dimY = m_Dims.y;
    const int32_t rows = m_Dims.y * m_Dims.z;
    const int32_t xBegin = band * m_BandColumns, xEnd = std::min(dimX, xBegin + m_BandColumns);
    for (int32_t rowIndex = 0; rowIndex < rows; ++rowIndex)
        for (size_t c = size_t(rowIndex) * size_t(dimX) + size_t(xBegin); c < size_t(rowIndex) * size_t(dimX) + size_t(xEnd); ++c) {
            const int32_t n = fill[c];
            if (n & 3) {
                CellBlock& b = blocks[start[c] + (n >> 2)];
                for (int32_t lane = n & 3; lane < 4; ++lane) {
                    for (int a = 0; a < 3; ++a) {
                        b.Rows[a][lane] = INFINITY;
                        b.Rows[3 + a][lane] = -INFINITY;
                    }
                    b.Items[lane] = 0;
                    b.Shapes[lane] = 0;
                }
            }
            fill[c] = start[c] * 4 + n;  // one past the cell's last slot
        }
    for (int32_t batch = m_RangeBatches - 1; batch >= 0; --batch) {
        const int32_t* bandStart = m_BandStart.data() + size_t(batch) * size_t(m_BandCount + 1);
        const int32_t* list = m_BandBodies[size_t(batch)].data();
        for (int32_t k = bandStart[band + 1] - 1; k >= bandStart[band]; --k) {
            const int32_t i = list[k];
            const CellRange& r = m_BodyCells[size_t(i)];
            const int32_t x0 = std::max(r.X0, xBegin), x1 = std::min(r.X1, xEnd - 1);
            const Bounds& b = m_BodyBounds[size_t(i)];
            const float minX = b.Min[0], minY = b.Min[1], minZ = b.Min[2], maxX = b.Max[0], maxY = b.Max[1], maxZ = b.Max[2];
            const uint32_t key = uint32_t(i) << kFlagBits;
            const Body& body = m_Bodies[size_t(i)];
            const uint32_t shapes = uint32_t(body.FirstShape) << 3 | uint32_t(body.ShapeCount - 1);
            for (int32_t z = r.Z0; z <= r.Z1; ++z) {
                const uint32_t zFlags = uint32_t(z == r.Z0) << 2 | uint32_t(z == r.Z1) << 5;
                for (int32_t y = r.Y0; y <= r.Y1; ++y) {
                    const uint32_t yzFlags = zFlags | uint32_t(y == r.Y0) << 1 | uint32_t(y == r.Y1) << 4;
                    int32_t* row = fill + (z * dimY + y) * dimX;
                    for (int32_t x = x0; x <= x1; ++x) {
                        const int32_t k2 = --row[x];
                        CellBlock& block = blocks[k2 >> 2];
                        const int32_t lane = k2 & 3;
                        block.Rows[0][lane] = minX;
                        block.Rows[1][lane] = minY;
                        block.Rows[2][lane] = minZ;
                        block.Rows[3][lane] = maxX;
                        block.Rows[4][lane] = maxY;
                        block.Rows[5][lane] = maxZ;
                        block.Items[lane] = key | yzFlags | uint32_t(x == r.X0) | uint32_t(x == r.X1) << 3;
                        block.Shapes[lane] = shapes;
                    }
                }
            }
        }
    }
}

bool PhysicsWorld::SameGridAs(const PhysicsWorld& other) const {
    // The blocks' shape places are left out: they say where each world keeps its shapes, which
    // depends on how the bodies were added, not what the grid holds.
    auto sameEntries = [](const CellBlock& a, const CellBlock& b) {
        return std::memcmp(a.Rows, b.Rows, sizeof(a.Rows)) == 0 && std::memcmp(a.Items, b.Items, sizeof(a.Items)) == 0;
    };
    return m_Built == other.m_Built && m_CellSize == other.m_CellSize && m_Dims == other.m_Dims &&
           std::memcmp(&m_Rows, &other.m_Rows, sizeof(m_Rows)) == 0 && m_LargeBodies == other.m_LargeBodies &&
           m_CellStart == other.m_CellStart &&
           std::equal(m_Blocks.begin(), m_Blocks.end(), other.m_Blocks.begin(), other.m_Blocks.end(), sameEntries);
}

void PhysicsWorld::RayBody(int32_t bodyIndex, const QueryRay& ray, RayBest& best) const {
    const Body& b = m_Bodies[size_t(bodyIndex)];
    RayShapes(bodyIndex, ShapesOf(b), b.ShapeCount, ray, best);
}

void PhysicsWorld::RayShapes(int32_t bodyIndex, const WorldShape* shape, int32_t shapeCount, const QueryRay& ray,
                             RayBest& best) const {
    const bool several = shapeCount > 1;  // else the body's bounds were the shape's
    for (int32_t s = 0; s < shapeCount; ++s, ++shape) {
        if (several && !shapetests::RayTouchesBounds(ray, shape->Min, shape->Max, best.Fraction)) continue;
        float t;
        float3 n;
        if (shapetests::RayShape(*shape, ray, best.Fraction, t, n)) best.Offer(t, bodyIndex, n);
    }
}

bool PhysicsWorld::SphereBody(int32_t bodyIndex, const QuerySphere& sphere) const {
    const Body& b = m_Bodies[size_t(bodyIndex)];
    const WorldShape* shape = ShapesOf(b);
    for (int32_t s = 0; s < b.ShapeCount; ++s)
        if (shapetests::SphereShape(shape[s], sphere)) return true;
    return false;
}

bool PhysicsWorld::Report(const RayBest& best, const QueryRay& ray, RaycastHit& hit) const {
    if (!best.Hit) return false;
    hit.Entity = m_Bodies[size_t(best.Body)].BodyEntity;
    hit.BodyIndex = best.Body;
    hit.Fraction = best.Fraction;
    hit.Position = ray.At(best.Fraction);
    hit.Normal = best.Normal;
    return true;
}

namespace {

bool validRay(const RaycastInput& input) { return finite3(input.Start) && finite3(input.End); }
bool validSphere(const float3& center, float radius) {
    return finite3(center) && radius >= 0.0f && std::isfinite(radius);
}

}  // namespace

bool PhysicsWorld::CastRayBruteForce(const RaycastInput& input, RaycastHit& hit) const {
    if (!validRay(input)) return false;
    const QueryRay ray(input.Start, input.End - input.Start);
    RayBest best;
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const Bounds& b = m_BodyBounds[size_t(i)];
        if (shapetests::RayTouchesBounds(ray, b.Min, b.Max, best.Fraction)) RayBody(i, ray, best);
    }
    return Report(best, ray, hit);
}

bool PhysicsWorld::CastRay(const RaycastInput& input, RaycastHit& hit) const {
    using namespace lanes;
    if (!m_Built) return CastRayBruteForce(input, hit);
    const V4 start = Set(input.Start.x, input.Start.y, input.Start.z, 0.0f);
    const V4 end = Set(input.End.x, input.End.y, input.End.z, 0.0f);
    // Finite unless some exponent is all ones (inf and NaN).
    const V4 exponent = Splat(INFINITY);
    if (Mask(Or(Equal(And(start, exponent), exponent), Equal(And(end, exponent), exponent)))) return false;
    const QueryRay ray(start, Sub(end, start));
    RayBest best;
    for (int32_t i : m_LargeBodies)
        if (shapetests::RayTouchesBounds(ray, m_BodyBounds[size_t(i)].Min, m_BodyBounds[size_t(i)].Max, best.Fraction))
            RayBody(i, ray, best);
    if (m_Dims.x > 0) WalkGrid(ray, best);
    return Report(best, ray, hit);
}

void PhysicsWorld::WalkGrid(const QueryRay& ray, RayBest& best) const {
    using namespace lanes;
    // Clip the segment to the grid; nothing outside it is in the grid. An axis the segment does not
    // move along must start inside the grid's slab.
    const V4 gmin = Load(m_Rows.Min), gmax = Load(m_Rows.Max);
    const V4 still = Equal(ray.DeltaV, Zero());
    if (Mask(And(still, Or(Less(ray.StartV, gmin), Greater(ray.StartV, gmax)))) & 7) return;
    const V4 ta = Mul(Sub(gmin, ray.StartV), ray.InvDeltaV), tb = Mul(Sub(gmax, ray.StartV), ray.InvDeltaV);
    const float t0 = std::max(Max3(Select(still, Splat(-INFINITY), Min(ta, tb))), 0.0f);
    const float t1 = std::min(Min3(Select(still, Splat(INFINITY), Max(ta, tb))), best.Fraction);
    if (!(t0 <= t1)) return;

    // Walk the cells the segment crosses, nearest first (a 3D DDA), until the best hit lies behind
    // the next cell's entry.
    int32_t cell[4];
    const V4 cellF = ToIntAndBack(
        Min(Max(Mul(Sub(Add(ray.StartV, Mul(ray.DeltaV, Splat(t0))), gmin), Load(m_Rows.InvCell)), Zero()),
            Load(m_Rows.LastCell)),
        cell);
    const V4 forward = Greater(ray.DeltaV, Zero()), backward = Less(ray.DeltaV, Zero());
    const V4 cellSize = Load(m_Rows.Cell);
    // The next border: the cell's upper face going forward, its lower face going back.
    const V4 border = Add(gmin, Mul(Add(cellF, And(forward, Splat(1.0f))), cellSize));
    const V4 moving = Or(forward, backward);
    V4 tNext = Select(moving, Mul(Sub(border, ray.StartV), ray.InvDeltaV), Splat(INFINITY));
    const V4 tDelta = Select(moving, Abs(Mul(cellSize, ray.InvDeltaV)), Splat(INFINITY));
    const unsigned fwd = unsigned(Mask(forward)) & 7, bwd = unsigned(Mask(backward)) & 7;
    const int32_t stride[3] = {1, m_Dims.x, m_Dims.x * m_Dims.y};
    const uint32_t dims[3] = {uint32_t(m_Dims.x), uint32_t(m_Dims.y), uint32_t(m_Dims.z)};  // glm's [] is a switch
    int32_t step[3], cellStep[3];
    for (int i = 0; i < 3; ++i) {
        step[i] = int32_t((fwd >> i) & 1) - int32_t((bwd >> i) & 1);
        cellStep[i] = step[i] * stride[i];
    }
    // A body met in the cell before is skipped: its cells form a box, and the walk's cells are
    // monotone along every axis, so the cells of one body come in one unbroken run. Stepping along
    // +axis it is new here only if this is its lowest cell along that axis (highest for -axis):
    // flag bit axis going forward, 3 + axis going back.
    const uint32_t enterFlags = fwd | bwd << 3;

    // Four bounds per step: the near and far faces of each axis come from the rows the direction
    // picks, so the slab test needs no min / max.
    const V4 sx = Broadcast<0>(ray.StartV), sy = Broadcast<1>(ray.StartV), sz = Broadcast<2>(ray.StartV);
    const V4 ix = Broadcast<0>(ray.InvDeltaV), iy = Broadcast<1>(ray.InvDeltaV), iz = Broadcast<2>(ray.InvDeltaV);
    const unsigned flipped = unsigned(Mask(Less(ray.InvDeltaV, Zero())));
    const int nx = flipped & 1 ? 3 : 0, ny = flipped & 2 ? 4 : 1, nz = flipped & 4 ? 5 : 2;
    const int fx = 3 - nx, fy = 5 - ny, fz = 7 - nz;
    const int32_t* cellStart = m_CellStart.data();
    const CellBlock* blocks = m_Blocks.data();
    const ShapeRoom* rooms = m_Shapes.data();
    int32_t c = CellIndex(cell[0], cell[1], cell[2]);
    U4 need = SplatWord(0);  // the first cell: every body is new
    for (;;) {
        for (const CellBlock *b = blocks + cellStart[c], *e = blocks + cellStart[c + 1]; b < e; ++b) {
            const V4 enter = Max(Max(Mul(Sub(Load(b->Rows[nx]), sx), ix), Mul(Sub(Load(b->Rows[ny]), sy), iy)),
                                 Max(Mul(Sub(Load(b->Rows[nz]), sz), iz), Zero()));
            const V4 exit = Min(Min(Mul(Sub(Load(b->Rows[fx]), sx), ix), Mul(Sub(Load(b->Rows[fy]), sy), iy)),
                                Min(Mul(Sub(Load(b->Rows[fz]), sz), iz), Splat(best.Fraction)));
            const V4 fresh = EqualWords(AndWords(LoadWords(b->Items), need), need);
            const unsigned hits = unsigned(Mask(And(LessEqual(enter, exit), fresh)));
            // Every shape the block's hits need is asked for before the first is tested, so their
            // cache misses overlap.
            for (unsigned lanes = hits; lanes != 0; lanes &= lanes - 1)
                __builtin_prefetch(rooms + (b->Shapes[__builtin_ctz(lanes)] >> 3));
            for (unsigned lanes = hits; lanes != 0; lanes &= lanes - 1) {
                const int lane = __builtin_ctz(lanes);
                const WorldShape* shape = std::launder(reinterpret_cast<const WorldShape*>(rooms + (b->Shapes[lane] >> 3)));
                RayShapes(int32_t(b->Items[lane] >> kFlagBits), shape, int32_t(b->Shapes[lane] & 7) + 1, ray, best);
            }
        }
        // The nearest border, found without branches (which axis comes next is anyone's guess);
        // ties go to the lower axis. Later cells start there; equal fractions still need a look
        // for the lower index.
        const float tExit = Min3(tNext);
        if (tExit > std::min(t1, best.Fraction)) break;
        const int axis = __builtin_ctz(unsigned(Mask(Equal(tNext, Splat(tExit)))));
        cell[axis] += step[axis];
        if (uint32_t(cell[axis]) >= dims[axis]) break;
        c += cellStep[axis];
        tNext = Add(tNext, And(tDelta, WordsAsFloats(LoadWords(kLane[axis]))));
        need = SplatWord(enterFlags & (9u << axis));
    }
}

void PhysicsWorld::OverlapSphereBruteForce(const float3& center, float radius, std::vector<OverlapHit>& out) const {
    out.clear();
    if (!validSphere(center, radius)) return;
    const QuerySphere q(center, radius);
    for (int32_t i = 0; i < int32_t(m_Bodies.size()); ++i) {
        const Bounds& b = m_BodyBounds[size_t(i)];
        if (shapetests::SphereTouchesBounds(q.CenterV, q.RadiusSq, b.Min, b.Max) && SphereBody(i, q))
            out.push_back({m_Bodies[size_t(i)].BodyEntity, i});
    }
}

void PhysicsWorld::OverlapSphere(const float3& center, float radius, std::vector<OverlapHit>& out) const {
    using namespace lanes;
    if (!m_Built) return OverlapSphereBruteForce(center, radius, out);
    out.clear();
    if (!validSphere(center, radius)) return;
    const QuerySphere q(center, radius);

    // Candidates (bodies whose bounds the sphere touches, each once) are gathered first, then put in
    // body order and tested, so the answer comes out in order.
    constexpr int kBatch = 64;
    uint32_t candidates[kBatch + 4];
    int count = 0;
    bool ordered = true;  // false once a full batch went out early
    auto flush = [&] {
        sortSmall(candidates, count);
        for (int k = 0; k < count; ++k) {
            const int32_t body = int32_t(candidates[k]);
            if (SphereBody(body, q)) out.push_back({m_Bodies[size_t(body)].BodyEntity, body});
        }
        count = 0;
    };
    for (int32_t i : m_LargeBodies) {
        const Bounds& b = m_BodyBounds[size_t(i)];
        candidates[count] = uint32_t(i);
        count += shapetests::SphereTouchesBounds(q.CenterV, q.RadiusSq, b.Min, b.Max);
        if (count == kBatch) {
            flush();
            ordered = false;
        }
    }

    const V4 c3 = Set(center.x, center.y, center.z, 0.0f);
    const V4 r3 = Splat(radius);
    const V4 gmin = Load(m_Rows.Min), gmax = Load(m_Rows.Max);
    const V4 qmin = Sub(c3, r3), qmax = Add(c3, r3);
    if (m_Dims.x > 0 && (Mask(Or(Greater(qmin, gmax), Less(qmax, gmin))) & 7) == 0) {
        // The query's cells: (v - gridMin) / cell clamped into the grid, where truncation is floor.
        const V4 invCell = Load(m_Rows.InvCell), lastCell = Load(m_Rows.LastCell);
        int32_t lo[4], hi[4];
        ToInt(Min(Max(Mul(Sub(qmin, gmin), invCell), Zero()), lastCell), lo);
        ToInt(Min(Max(Mul(Sub(qmax, gmin), invCell), Zero()), lastCell), hi);
        const int32_t* cellStart = m_CellStart.data();
        const CellBlock* blocks = m_Blocks.data();
        const V4 cx = Splat(center.x), cy = Splat(center.y), cz = Splat(center.z), r2 = Splat(q.RadiusSq);
        const U4 lowest = SplatWord(kLowestFlags);
        for (int32_t z = lo[2]; z <= hi[2]; ++z)
            for (int32_t y = lo[1]; y <= hi[1]; ++y) {
                // The cells of one row are adjacent in the cell arrays: walk them as one run. A body
                // spanning several query cells is taken from the first of them only, so bodies past
                // the run's first cell must start in their cell along x, and on the other axes the
                // same holds outside the query's first row and layer.
                const uint32_t rowEdge = uint32_t(y == lo[1]) << 1 | uint32_t(z == lo[2]) << 2;
                const U4 edgeFirst = SplatWord(rowEdge | 1u), edgeLater = SplatWord(rowEdge);
                const int32_t row = CellIndex(0, y, z);
                const CellBlock* split = blocks + cellStart[row + lo[0] + 1];
                for (const CellBlock *b = blocks + cellStart[row + lo[0]], *e = blocks + cellStart[row + hi[0] + 1];
                     b < e; ++b) {
                    const V4 dx = Max(Max(Sub(Load(b->Rows[0]), cx), Sub(cx, Load(b->Rows[3]))), Zero());
                    const V4 dy = Max(Max(Sub(Load(b->Rows[1]), cy), Sub(cy, Load(b->Rows[4]))), Zero());
                    const V4 dz = Max(Max(Sub(Load(b->Rows[2]), cz), Sub(cz, Load(b->Rows[5]))), Zero());
                    const V4 d2 = Add(Add(Mul(dx, dx), Mul(dy, dy)), Mul(dz, dz));
                    const U4 items = LoadWords(b->Items);
                    const V4 first =
                        EqualWords(AndWords(OrWords(items, b < split ? edgeFirst : edgeLater), lowest), lowest);
                    const unsigned lanes = unsigned(Mask(And(LessEqual(d2, r2), first)));
                    for (int lane = 0; lane < 4; ++lane) {
                        candidates[count] = b->Items[lane] >> kFlagBits;
                        count += (lanes >> lane) & 1;
                    }
                    if (count >= kBatch) {
                        flush();
                        ordered = false;
                    }
                }
            }
    }
    flush();
    if (!ordered)
        std::sort(out.begin(), out.end(), [](const OverlapHit& a, const OverlapHit& b) { return a.BodyIndex < b.BodyIndex; });
}

}  // namespace eng
