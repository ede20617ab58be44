#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/ecs/JobSystem.h"
#include "engine/navigation/AgentCellGrid.h"

using namespace eng;

namespace {

// Every index each search visits, in visit order, over a fixed set of searches.
std::vector<int32_t> Visits(const AgentCellGrid& grid, const std::vector<float2>& probes) {
    std::vector<int32_t> seen;
    for (const float2& p : probes) {
        grid.ForEachNear(p, [&](int32_t i) { seen.push_back(i); });
        seen.push_back(-1);
        grid.ForEachInBox(p - float2(7.0f), p + float2(7.0f), [&](int32_t i) { seen.push_back(i); });
        seen.push_back(-2);
    }
    return seen;
}

// The points in the 3 x 3 cells round p, cell column by column and each cell's points in index
// order, found the literal way: by `cellOf`, the cell a coordinate falls in.
template <class CellOf>
std::vector<int32_t> LiteralNear(const std::vector<float2>& points, float2 p, CellOf cellOf) {
    using Cell = decltype(cellOf(0.0f));
    std::vector<int32_t> near;
    for (Cell dx = -1; dx <= 1; ++dx)
        for (Cell dy = -1; dy <= 1; ++dy)
            for (size_t i = 0; i < points.size(); ++i)
                if (cellOf(points[i].x) == cellOf(p.x) + dx && cellOf(points[i].y) == cellOf(p.y) + dy)
                    near.push_back(int32_t(i));
    return near;
}

}  // namespace

// Searches visit neighbours in one fixed order, whichever number of workers built the grid:
// the separation's sums depend on that order.
TEST(AgentCellGrid, AGridBuiltOnManyWorkersVisitsAsOneWorkersDoes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> field(-300.0f, 300.0f), crowd(-4.0f, 4.0f);
    std::vector<float2> points;
    for (int i = 0; i < 15000; ++i) points.push_back({field(random), field(random)});
    // Crowds: many points in one cell and in the same bucket.
    for (int i = 0; i < 6000; ++i) points.push_back({crowd(random), crowd(random)});
    points.push_back({1e30f, -1e30f});
    std::vector<float2> probes;
    for (int i = 0; i < 400; ++i) probes.push_back({field(random), field(random)});
    probes.push_back({0.0f, 0.0f});
    probes.push_back({1e30f, -1e30f});

    JobSystem::SetWorkerCount(1);
    AgentCellGrid one;
    one.Build(1.5f, points);
    const std::vector<int32_t> expected = Visits(one, probes);
    for (int workers : {2, 4, 15}) {
        SCOPED_TRACE(workers);
        JobSystem::SetWorkerCount(workers);
        AgentCellGrid many;
        // Built twice: storage kept from a larger build must not leak into a smaller one.
        std::vector<float2> more = points;
        more.insert(more.end(), points.begin(), points.end());
        many.Build(0.7f, more);
        many.Build(1.5f, points);
        EXPECT_EQ(Visits(many, probes), expected);
    }
    JobSystem::SetWorkerCount(0);
}

// A search near a spot visits the 3 x 3 cells round it column by column, each cell's points in
// the order given, as a look at every point would list them: the separation's and the overlap's
// sums depend on that order. A box search too. Few points make few buckets, so columns also wrap
// round the end.
TEST(AgentCellGrid, SearchesVisitCellByCellAsALookAtEveryPointDoes) {
    std::mt19937 random(21);
    for (int count : {5, 40, 3000}) {
        SCOPED_TRACE(count);
        const float cell = 1.3f;
        std::uniform_real_distribution<float> field(-float(count) * 0.05f - 4.0f, float(count) * 0.05f + 4.0f);
        std::vector<float2> points;
        for (int i = 0; i < count; ++i) {
            // Some right on cell edges.
            float2 p(field(random), field(random));
            if (i % 5 == 0) p.x = std::round(p.x / cell) * cell;
            points.push_back(p);
        }
        AgentCellGrid grid;
        grid.Build(cell, points);
        const float inverse = 1.0f / cell;
        auto cellOf = [&](float v) { return int32_t(std::floor(double(v) * double(inverse))); };
        for (int probe = 0; probe < 300; ++probe) {
            const float2 p = probe < int(points.size()) ? points[size_t(probe)] : float2(field(random), field(random));
            std::vector<int32_t> seen, expected;
            grid.ForEachNear(p, [&](int32_t i) { seen.push_back(i); });
            ASSERT_EQ(seen, LiteralNear(points, p, cellOf)) << "probe " << probe;
            // A box: cell by cell, column by column, or in point order once it has more cells
            // than there are points.
            const float2 half(float(probe % 7) * 0.9f, float(probe % 4) * 1.7f);
            const int32_t x0 = cellOf(p.x - half.x), x1 = cellOf(p.x + half.x);
            const int32_t y0 = cellOf(p.y - half.y), y1 = cellOf(p.y + half.y);
            auto inside = [&](size_t i, int32_t x, int32_t y) { return cellOf(points[i].x) == x && cellOf(points[i].y) == y; };
            seen.clear(), expected.clear();
            grid.ForEachInBox(p - half, p + half, [&](int32_t i) { seen.push_back(i); });
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > count) {
                for (size_t i = 0; i < points.size(); ++i) {
                    const int32_t x = cellOf(points[i].x), y = cellOf(points[i].y);
                    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) expected.push_back(int32_t(i));
                }
            } else {
                for (int32_t x = x0; x <= x1; ++x)
                    for (int32_t y = y0; y <= y1; ++y)
                        for (size_t i = 0; i < points.size(); ++i)
                            if (inside(i, x, y)) expected.push_back(int32_t(i));
            }
            ASSERT_EQ(seen, expected) << "box of probe " << probe;
        }
    }
}

// A grid built again over points that moved searches as a fresh grid does: kept as it stands
// only while every point stays in its cell at the same cell size.
TEST(AgentCellGrid, ABuildOverMovedPointsSearchesAsAFreshGridDoes) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> field(-60.0f, 60.0f);
    std::vector<float2> before;
    for (int i = 0; i < 500; ++i) before.push_back({field(random), field(random)});
    std::vector<float2> probes(before.begin(), before.begin() + 100);
    const float cell = 2.0f;
    auto nudged = [&](float2 by, size_t from) {
        std::vector<float2> p = before;
        for (size_t i = from; i < p.size(); ++i) p[i] += by;
        return p;
    };
    struct Case {
        const char* name;
        std::vector<float2> after;
        float cell;
    };
    const Case cases[] = {
        {"none moved", before, cell},
        {"none moved, other cell size", before, 3.0f},
        {"all moved a little", nudged(float2(1e-3f, -1e-3f), 0), cell},
        {"the last moved a cell", nudged(float2(cell, 0.0f), before.size() - 1), cell},
        {"the first moved a cell", [&] { auto p = before; p[0].y += cell; return p; }(), cell},
        {"all moved a cell", nudged(float2(0.0f, cell), 0), cell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentCellGrid rebuilt, fresh;
        rebuilt.Build(cell, before);
        rebuilt.Build(c.cell, c.after);
        fresh.Build(c.cell, c.after);
        EXPECT_EQ(Visits(rebuilt, probes), Visits(fresh, probes));
    }
}

// Points moved one at a time leave the grid as a fresh build over where they stand now: into
// buckets before and after their own, within their cell, back again, far out, and on a small
// grid, where many cells share a bucket.
TEST(AgentCellGrid, MovingPointsSearchesAsAFreshGridDoes) {
    struct Case {
        const char* name;
        int points;
        int moves;
        float reach;  // how far a move may take a point, in cells
    };
    const Case cases[] = {
        {"one point, one cell", 500, 1, 1.0f},  {"a few points, a few cells", 500, 6, 3.0f},
        {"within their cells", 500, 20, 0.1f},  {"far out", 500, 6, 1e6f},
        {"a small grid", 12, 40, 4.0f},         {"one point only", 1, 5, 2.0f},
    };
    const float cell = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> field(-30.0f, 30.0f), step(-1.0f, 1.0f);
        std::uniform_int_distribution<int> pick(0, c.points - 1);
        std::vector<float2> points;
        for (int i = 0; i < c.points; ++i) points.push_back({field(random), field(random)});
        AgentCellGrid moved;
        moved.Build(cell, points);
        for (int m = 0; m < c.moves; ++m) {
            // The same point now and then, so that one goes back and forth.
            const size_t i = m % 3 == 2 ? size_t(pick(random)) % 2 : size_t(pick(random));
            points[i] += float2(step(random), step(random)) * (c.reach * cell);
            moved.Move(i, points[i]);
            AgentCellGrid fresh;
            fresh.Build(cell, points);
            std::vector<float2> probes(points);
            for (int k = 0; k < 20; ++k) probes.push_back({field(random), field(random)});
            ASSERT_EQ(Visits(moved, probes), Visits(fresh, probes)) << m;
        }
    }
}

// Points on and beside cell edges, below zero and far out: each falls in the cell the plain floor
// of the double product gives, clamped to the grid's range, so a search finds it where it should.
TEST(AgentCellGrid, EdgeAndFarPointsFallInTheCellsThePlainFloorGives) {
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, -3.0f, -2.5f, 2.5f, std::nextafter(1.0f, 0.0f),
                            std::nextafter(-1.0f, 0.0f), std::nextafter(-1.0f, -2.0f), 0.9f, -0.9f, 1e-30f, -1e-30f,
                            3e9f, -3e9f, 1e30f, -1e30f, 5e8f, -5e8f};
    for (float cell : {1.0f, 0.3f, 7.0f}) {
        SCOPED_TRACE(cell);
        std::vector<float2> points;
        for (float x : values)
            for (float y : {0.0f, -1.0f, 2.5f, -1e30f}) points.push_back({x, y});
        AgentCellGrid grid;
        grid.Build(cell, points);
        const double inverse = double(1.0f / cell);
        auto cellOf = [&](float v) -> int64_t {
            const double c = std::floor(double(v) * inverse);
            if (!(c >= -double(1 << 30))) return -(int64_t(1) << 30);
            return int64_t(std::min(c, double((1 << 30) - 2)));
        };
        for (const float2& p : points) {
            std::vector<int32_t> seen;
            grid.ForEachNear(p, [&](int32_t i) { seen.push_back(i); });
            ASSERT_EQ(seen, LiteralNear(points, p, cellOf)) << p.x << ", " << p.y;
        }
    }
}
