#include <gtest/gtest.h>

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

}  // namespace

// The grid search's cheap test gives the plain distance's answer to the bit, right on the line too:
// the blocked cells, and so the ways found, depend on it.
TEST(AgentFootprint, IsWithinAnswersAsTheDistanceDoes) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int checked = 0, nearTheLine = 0;
    for (int shape = 0; shape < 400; ++shape) {
        AgentFootprint f;
        const float angle = unit(random) * 6.2831853f;
        f.Centre = float2(unit(random) * 2000.0f - 1000.0f, unit(random) * 2000.0f - 1000.0f);
        f.Axis = float2(std::cos(angle), std::sin(angle));
        // Circles, bare rectangles and rounded ones.
        const bool circle = shape % 3 == 0;
        f.HalfExtents = circle ? float2(0.0f) : float2(unit(random) * 4.0f, unit(random) * 4.0f);
        f.Rounding = shape % 3 == 1 ? 0.0f : unit(random) * 3.5f;
        const float reach = shape % 5 == 0 ? 0.0f : unit(random) * 2.0f;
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

