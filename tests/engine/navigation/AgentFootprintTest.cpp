#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "engine/navigation/AgentFootprint.h"

using namespace eng;

namespace {

bool LiteralWithin(const AgentFootprint& f, const float2& p, float reach) {
    float2 out;
    return f.DistanceFrom(p, out) < reach;
}

// A point on the line DistanceFrom == reach, along a direction from the centre, found by halving.
float2 OnTheLine(const AgentFootprint& f, const float2& direction, float reach) {
    float inside = 0.0f, outside = math::length(f.HalfExtents) + f.Rounding + reach + 1.0f;
    for (int i = 0; i < 60; ++i) {
        const float t = 0.5f * (inside + outside);
        (LiteralWithin(f, f.Centre + direction * t, reach) ? inside : outside) = t;
    }
    return f.Centre + direction * inside;
}

// A random circle, bare rectangle or rounded rectangle (by shape % 3) centred within `spread` of
// the origin, and the reach to test it with: none for every fifth shape.
AgentFootprint RandomFootprint(std::mt19937& random, int shape, float spread, float& reach) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    AgentFootprint f;
    const float angle = unit(random) * 6.2831853f;
    f.Centre = float2(unit(random) * 2.0f * spread - spread, unit(random) * 2.0f * spread - spread);
    f.Axis = float2(std::cos(angle), std::sin(angle));
    const bool circle = shape % 3 == 0;
    f.HalfExtents = circle ? float2(0.0f) : float2(unit(random) * 4.0f, unit(random) * 4.0f);
    f.Rounding = shape % 3 == 1 ? 0.0f : unit(random) * 3.5f;
    reach = shape % 5 == 0 ? 0.0f : unit(random) * 2.0f;
    return f;
}

}  // namespace

// The grid search's cheap test gives the plain distance's answer to the bit, right on the line too:
// the blocked cells, and so the ways found, depend on it.
TEST(AgentFootprint, IsWithinAnswersAsTheDistanceDoes) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int checked = 0, nearTheLine = 0;
    for (int shape = 0; shape < 400; ++shape) {
        float reach = 0.0f;
        const AgentFootprint f = RandomFootprint(random, shape, 1000.0f, reach);
        for (int k = 0; k < 200; ++k) {
            const float turn = unit(random) * 6.2831853f;
            const float2 direction(std::cos(turn), std::sin(turn));
            float2 p = OnTheLine(f, direction, reach);
            // Walk a few floats across the line, both ways.
            for (int step = 0; step < 8; ++step) {
                const bool literal = LiteralWithin(f, p, reach);
                EXPECT_EQ(f.IsWithin(p, reach), literal) << p.x << " " << p.y << " reach " << reach;
                nearTheLine += literal != LiteralWithin(f, float2(std::nextafter(p.x, INFINITY), p.y), reach);
                p.x = std::nextafter(p.x, step % 2 ? INFINITY : -INFINITY);
                ++checked;
            }
            // And anywhere round the body.
            const float2 q = f.Centre + direction * (unit(random) * 12.0f);
            EXPECT_EQ(f.IsWithin(q, reach), LiteralWithin(f, q, reach));
        }
    }
    EXPECT_GT(nearTheLine, 100);  // the walk did cross the line
    // Points the plain test cannot place: its answer still holds.
    const AgentFootprint box{{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}, 0.5f};
    for (const float2& p : {float2(NAN, 0.0f), float2(INFINITY, 0.0f), float2(0.0f, -INFINITY), float2(0.0f),
                            float2(2.5f, 0.0f), float2(3e19f, 3e19f), float2(2.0f + 1e-30f, 1.0f)})
        for (float reach : {0.0f, 0.25f, 1e20f, -1.0f})
            EXPECT_EQ(box.IsWithin(p, reach), LiteralWithin(box, p, reach)) << p.x << " " << p.y << " " << reach;
    EXPECT_GT(checked, 0);
}


// A block of grid cells marked four at a time gives each cell the plain distance's answer, right
// on the line and for odd inputs too, and leaves marks already set as they are.
TEST(AgentFootprint, MarkWithinMarksTheCellsThePlainDistanceDoes) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> xs, ys;
    std::vector<uint8_t> marks, before;
    int marked = 0, kept = 0;
    for (int shape = 0; shape < 300; ++shape) {
        float reach = 0.0f;
        const AgentFootprint f = RandomFootprint(random, shape, 100.0f, reach);
        for (int block = 0; block < 20; ++block) {
            // Columns and rows through a point on the line, walked a float at a time across it,
            // then some spread out; column counts that leave a tail of one to three.
            const float turn = unit(random) * 6.2831853f;
            const float2 onLine = OnTheLine(f, float2(std::cos(turn), std::sin(turn)), reach);
            xs.clear();
            ys.clear();
            float x = onLine.x, y = onLine.y;
            for (int k = 0; k < 6; ++k) xs.push_back(x = std::nextafter(x, k % 2 ? INFINITY : -INFINITY));
            for (int k = 0; k < 3; ++k) ys.push_back(y = std::nextafter(y, k % 2 ? INFINITY : -INFINITY));
            const int spread = 1 + int(random() % 15);
            for (int k = 0; k < spread; ++k) xs.push_back(f.Centre.x + (unit(random) - 0.5f) * 16.0f);
            for (int k = 0; k < 3; ++k) ys.push_back(f.Centre.y + (unit(random) - 0.5f) * 16.0f);
            const int stride = int(xs.size()) + int(random() % 3);
            before.resize(size_t(stride) * ys.size());
            for (uint8_t& m : before) m = random() % 4 == 0;
            marks = before;
            f.MarkWithin(xs.data(), int(xs.size()), ys.data(), int(ys.size()), stride, reach, marks.data());
            for (size_t r = 0; r < ys.size(); ++r)
                for (size_t i = 0; i < size_t(stride); ++i) {
                    const size_t at = r * size_t(stride) + i;
                    const bool literal = i < xs.size() && LiteralWithin(f, float2(xs[i], ys[r]), reach);
                    EXPECT_EQ(marks[at], uint8_t(before[at] || literal)) << i << " " << r << " reach " << reach;
                    marked += literal;
                    kept += before[at] && !literal;
                }
        }
    }
    EXPECT_GT(marked, 1000);
    EXPECT_GT(kept, 1000);
    // Points the plain test cannot place.
    const AgentFootprint box{{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}, 0.5f};
    const float odd[] = {NAN, INFINITY, -INFINITY, 0.0f, 2.5f, 3e19f, 2.0f + 1e-30f, -0.0f};
    const float oddRows[] = {0.0f, 1.0f, NAN, INFINITY, 1.5f};
    for (float reach : {0.0f, 0.25f, 1e20f, -1.0f}) {
        uint8_t m[5][8] = {};
        box.MarkWithin(odd, 8, oddRows, 5, 8, reach, &m[0][0]);
        for (int r = 0; r < 5; ++r)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(m[r][i], uint8_t(LiteralWithin(box, float2(odd[i], oddRows[r]), reach))) << odd[i] << " " << oddRows[r];
    }
}

// Overlapping answers as Overlap's depth does, and where they overlap gives its very depth and
// direction: rectangles touching, apart along one axis or the other, turned, and circles.
TEST(AgentFootprint, OverlappingAnswersAsTheDepthDoes) {
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto make = [&](int kind) {
        AgentFootprint f;
        const float angle = unit(random) * 6.2831853f;
        f.Centre = float2(unit(random), unit(random)) * 12.0f;
        f.Axis = float2(std::cos(angle), std::sin(angle));
        f.HalfExtents = kind == 0 ? float2(0.0f) : float2(0.2f + unit(random) * 3.0f, 0.2f + unit(random) * 3.0f);
        f.Rounding = kind == 1 ? 0.0f : unit(random) * 1.5f;
        return f;
    };
    int overlapping = 0, apart = 0;
    for (int pair = 0; pair < 20000; ++pair) {
        const AgentFootprint self = make(pair % 3), other = make(pair / 3 % 3);
        float2 literalAway(NAN), away(NAN);
        float depth = NAN;
        const float literal = AgentFootprint::Overlap(self, other, literalAway);
        const bool got = AgentFootprint::Overlapping(self, other, depth, away);
        ASSERT_EQ(got, literal > 0.0f) << "pair " << pair;
        if (!got) {
            ++apart;
            continue;
        }
        ++overlapping;
        EXPECT_EQ(std::bit_cast<uint32_t>(depth), std::bit_cast<uint32_t>(literal));
        EXPECT_EQ(std::bit_cast<uint32_t>(away.x), std::bit_cast<uint32_t>(literalAway.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(away.y), std::bit_cast<uint32_t>(literalAway.y));
    }
    EXPECT_GT(overlapping, 2000);
    EXPECT_GT(apart, 2000);
}
