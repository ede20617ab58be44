#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "engine/ecs/JobSystem.h"
#include "engine/math/Random.h"

using namespace eng;

namespace {

Entity E(int32_t index) { return Entity{index, 1}; }

float4x4 At(const float3& p, const quaternion& r = math::identity(), float scale = 1.0f) {
    return math::trs(p, r, scale);
}

PhysicsCollider One(const ColliderShape& s) { return PhysicsCollider::Single(s); }

// Every query is asked twice, through the grid and by brute force; both must say the same.
struct Queries {
    const PhysicsWorld& world;

    bool Ray(float3 a, float3 b, RaycastHit& hit) const {
        RaycastHit brute;
        bool g = world.CastRay({a, b}, hit);
        bool f = world.CastRayBruteForce({a, b}, brute);
        EXPECT_EQ(g, f);
        if (g && f) {
            EXPECT_EQ(hit.Entity, brute.Entity);
            EXPECT_EQ(hit.Fraction, brute.Fraction);
        }
        return g;
    }
    std::vector<int32_t> Overlap(float3 c, float r) const {
        std::vector<OverlapHit> grid, brute;
        world.OverlapSphere(c, r, grid);
        world.OverlapSphereBruteForce(c, r, brute);
        std::vector<int32_t> g, f;
        for (const OverlapHit& h : grid) {
            g.push_back(h.BodyIndex);
            EXPECT_EQ(h.Entity, world.GetBodyEntity(h.BodyIndex));
        }
        for (const OverlapHit& h : brute) f.push_back(h.BodyIndex);
        EXPECT_EQ(g, f);
        return g;
    }
};

::testing::AssertionResult Near(const float3& a, const float3& b, float eps = 1e-4f) {
    if (math::distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(PhysicsWorldRay, ClosestOfSeveralHits) {
    PhysicsWorld world;
    world.AddBody(E(1), At({0, 0, 10}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.AddBody(E(2), At({0, 0, 20}), One(ColliderShape::Box({0, 0, 0}, {1, 1, 1})));
    world.AddBody(E(3), At({0, 0, 5}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.AddBody(E(4), At({5, 0, 2}), One(ColliderShape::Sphere({0, 0, 0}, 1)));  // off the line
    world.Build();
    Queries q{world};

    RaycastHit hit;
    ASSERT_TRUE(q.Ray({0, 0, 0}, {0, 0, 30}, hit));
    EXPECT_EQ(hit.Entity, E(3));
    EXPECT_EQ(hit.BodyIndex, 2);
    EXPECT_FLOAT_EQ(hit.Fraction, 4.0f / 30.0f);
    EXPECT_TRUE(Near(hit.Position, {0, 0, 4}));
    EXPECT_TRUE(Near(hit.Normal, {0, 0, -1}));

    // From the other side the box is first.
    ASSERT_TRUE(q.Ray({0, 0, 30}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.Entity, E(2));
    EXPECT_TRUE(Near(hit.Position, {0, 0, 21}));
    EXPECT_TRUE(Near(hit.Normal, {0, 0, 1}));
}

TEST(PhysicsWorldRay, SegmentEndsAreInclusiveAndNothingBeyond) {
    // Each shape's near surface is at z = 9 on the line x = y = 0.
    const ColliderShape shapes[] = {
        ColliderShape::Sphere({0, 0, 0}, 1),
        ColliderShape::Box({0, 0, 0}, {1, 1, 1}),
        ColliderShape::Capsule({0, 0, 0}, 1, 4),  // upright, hit on its side
    };
    for (const ColliderShape& s : shapes) {
        PhysicsWorld world;
        world.AddBody(E(1), At({0, 0, 10}), One(s));
        world.Build();
        Queries q{world};
        RaycastHit hit;
        ASSERT_TRUE(q.Ray({0, 0, 0}, {0, 0, 9}, hit)) << int(s.Type);
        EXPECT_EQ(hit.Fraction, 1.0f);
        EXPECT_FALSE(q.Ray({0, 0, 0}, {0, 0, 8.99f}, hit)) << int(s.Type);
        // Ending inside counts; starting inside hits at once, at the start.
        EXPECT_TRUE(q.Ray({0, 0, 0}, {0, 0, 9.5f}, hit));
        ASSERT_TRUE(q.Ray({0, 0.25f, 10.25f}, {0, 0, 30}, hit)) << int(s.Type);
        EXPECT_EQ(hit.Fraction, 0.0f);
        EXPECT_TRUE(Near(hit.Position, {0, 0.25f, 10.25f}));
        // A point-sized segment is a containment test.
        EXPECT_TRUE(q.Ray({0, 0, 10}, {0, 0, 10}, hit));
        EXPECT_FALSE(q.Ray({0, 0, 8}, {0, 0, 8}, hit));
    }
}

TEST(PhysicsWorldRay, RotatedBoxes) {
    PhysicsWorld world;
    const quaternion quarter = math::rotateY(math::radians(90));
    // A thin wall 6 wide turned to run along z, once by the body and once by the shape offset.
    world.AddBody(E(1), At({0, 0, 10}, quarter), One(ColliderShape::Box({0, 0, 0}, {3, 1, 0.2f})));
    world.AddBody(E(2), At({20, 0, 10}), One(ColliderShape::Box({0, 0, 0}, {3, 1, 0.2f}, quarter)));
    // A cube turned 45 degrees, scaled 2 by its body, with its centre offset scaled too.
    world.AddBody(E(3), At({40, 0, 0}, math::rotateY(math::radians(45)), 2.0f),
                  One(ColliderShape::Box({0, 0, 0}, {0.5f, 0.5f, 0.5f})));
    world.AddBody(E(4), At({60, 0, 10}, math::identity(), 2.0f),
                  One(ColliderShape::Box({0, 0, -1}, {0.5f, 0.5f, 0.5f})));
    world.Build();
    Queries q{world};
    RaycastHit hit;

    for (float x : {0.0f, 20.0f}) {
        EXPECT_FALSE(q.Ray({x + 1, 0, 0}, {x + 1, 0, 30}, hit)) << x;  // the unturned wall would be hit
        ASSERT_TRUE(q.Ray({x - 5, 0, 10}, {x + 5, 0, 10}, hit)) << x;
        EXPECT_TRUE(Near(hit.Position, {x - 0.2f, 0, 10}));
        EXPECT_TRUE(Near(hit.Normal, {-1, 0, 0}));
    }
    // 45 degrees: the ray at +0.3 meets the face whose normal points right and back.
    const float h = std::sqrt(0.5f);
    ASSERT_TRUE(q.Ray({40.3f, 0, -10}, {40.3f, 0, 10}, hit));
    EXPECT_EQ(hit.Entity, E(3));
    EXPECT_TRUE(Near(hit.Position, {40.3f, 0, 0.3f - std::sqrt(2.0f)}));
    EXPECT_TRUE(Near(hit.Normal, {h, 0, -h}));
    EXPECT_TRUE(q.Ray({41.35f, 0, -10}, {41.35f, 0, 10}, hit));  // inside the diagonal, outside a unit cube
    EXPECT_FALSE(q.Ray({41.5f, 0, -10}, {41.5f, 0, 10}, hit));
    // Offset (0, 0, -1) scaled 2: the cube spans z in [7, 9].
    ASSERT_TRUE(q.Ray({60, 0, 0}, {60, 0, 20}, hit));
    EXPECT_TRUE(Near(hit.Position, {60, 0, 7}));
}

TEST(PhysicsWorldRay, Capsules) {
    PhysicsWorld world;
    world.AddBody(E(1), At({0, 0, 10}), One(ColliderShape::CapsuleAlongAxis({0, 0, 0}, 0.5f, 4, 0)));
    world.AddBody(E(2), At({20, 0, 0}), One(ColliderShape::Capsule({0, 0, 0}, 0.5f, 3)));
    world.Build();
    Queries q{world};
    RaycastHit hit;

    struct Case {
        float3 a, b;
        bool hit;
        float3 position, normal;
    };
    const Case cases[] = {
        {{0.7f, 0, 0}, {0.7f, 0, 20}, true, {0.7f, 0, 9.5f}, {0, 0, -1}},       // the side
        {{1.8f, 0, 0}, {1.8f, 0, 20}, true, {1.8f, 0, 9.6f}, {0.6f, 0, -0.8f}},  // the rounded end
        {{2.1f, 0, 0}, {2.1f, 0, 20}, false, {}, {}},                           // past the end
        {{0, 0.6f, 0}, {0, 0.6f, 20}, false, {}, {}},                           // just above
        {{20, 10, 0}, {20, -10, 0}, true, {20, 1.5f, 0}, {0, 1, 0}},            // down onto the top cap
        {{20.4f, 0, -5}, {20.4f, 0, 5}, true, {20.4f, 0, -0.3f}, {0.8f, 0, -0.6f}},
    };
    for (const Case& c : cases) {
        bool got = q.Ray(c.a, c.b, hit);
        ASSERT_EQ(got, c.hit) << c.a.x << " " << c.a.y;
        if (!got) continue;
        EXPECT_TRUE(Near(hit.Position, c.position)) << c.a.x << " " << c.a.y;
        EXPECT_TRUE(Near(hit.Normal, c.normal)) << c.a.x << " " << c.a.y;
    }
}

TEST(PhysicsWorldOverlap, TouchingCountsForEveryShape) {
    PhysicsWorld world;
    world.AddBody(E(1), At({0, 0, 0}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.AddBody(E(2), At({10, 0, 0}), One(ColliderShape::Box({0, 0, 0}, {1, 1, 1})));
    world.AddBody(E(3), At({20, 0, 0}), One(ColliderShape::Capsule({0, 0, 0}, 1, 4)));
    world.Build();
    Queries q{world};

    struct Case {
        float3 center;
        float radius;
        std::vector<int32_t> bodies;
    };
    const Case cases[] = {
        {{3, 0, 0}, 2, {0}},       // sphere surface
        {{3, 0, 0}, 1.99f, {}},
        {{13, 0, 0}, 2, {1}},      // box face
        {{12, 2, 0}, 1, {}},       // box edge at distance sqrt 2
        {{12, 2, 0}, 1.5f, {1}},
        {{20, 4, 0}, 2, {2}},      // capsule cap: its centre is at y = 1
        {{23, 0.5f, 0}, 2, {2}},   // capsule side
        {{23, 0.5f, 0}, 1.99f, {}},
        {{5, 0, 0}, 5, {0, 1}},    // in body order, once each
        {{10, 0, 0}, 0, {1}},      // a point inside
        {{10, 0, 0}, 100, {0, 1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(q.Overlap(c.center, c.radius), c.bodies) << c.center.x << " r " << c.radius;
}

TEST(PhysicsWorldOverlap, SeveralShapesAreOneBody) {
    PhysicsWorld world;
    PhysicsCollider tank;
    EXPECT_TRUE(tank.Add(ColliderShape::Box({0, 0.5f, 0}, {1, 0.5f, 2})));
    EXPECT_TRUE(tank.Add(ColliderShape::Sphere({0, 1.5f, 0}, 0.6f)));
    EXPECT_TRUE(tank.Add(ColliderShape::CapsuleAlongAxis({0, 1.5f, 1.5f}, 0.1f, 2, 2)));
    world.AddBody(E(7), At({3, 0, 3}), tank);
    world.SetCellSize(0.5f);  // the body spans many cells
    world.Build();
    Queries q{world};
    EXPECT_EQ(q.Overlap({3, 1, 3}, 3), std::vector<int32_t>{0});
    RaycastHit hit;
    ASSERT_TRUE(q.Ray({3, 1.5f, 10}, {3, 1.5f, -10}, hit));  // the barrel tip comes first
    EXPECT_EQ(hit.Entity, E(7));
    EXPECT_TRUE(Near(hit.Position, {3, 1.5f, 5.5f}));

    PhysicsCollider full;
    for (int i = 0; i < PhysicsCollider::MaxShapes; ++i) EXPECT_TRUE(full.Add(ColliderShape::Sphere({0, 0, 0}, 1)));
    EXPECT_FALSE(full.Add(ColliderShape::Sphere({0, 0, 0}, 1)));
    EXPECT_EQ(full.ShapeCount, PhysicsCollider::MaxShapes);
}

TEST(PhysicsWorld, RebuildForgetsBodiesNotAddedAgain) {
    PhysicsWorld world;
    world.AddBody(E(1), At({0, 0, 5}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.AddBody(E(2), At({0, 0, 10}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.Build();
    RaycastHit hit;
    ASSERT_TRUE(world.CastRay({{0, 0, 0}, {0, 0, 20}}, hit));
    EXPECT_EQ(hit.Entity, E(1));

    world.Clear();
    world.AddBody(E(2), At({0, 0, 10}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.Build();
    Queries q{world};
    EXPECT_EQ(world.BodyCount(), 1);
    ASSERT_TRUE(q.Ray({0, 0, 0}, {0, 0, 20}, hit));
    EXPECT_EQ(hit.Entity, E(2));
    EXPECT_EQ(q.Overlap({0, 0, 5}, 1), std::vector<int32_t>{});

    // A body added after Build is not lost before the next Build.
    world.AddBody(E(3), At({0, 0, 2}), One(ColliderShape::Sphere({0, 0, 0}, 0.5f)));
    ASSERT_TRUE(world.CastRay({{0, 0, 0}, {0, 0, 20}}, hit));
    EXPECT_EQ(hit.Entity, E(3));

    world.Clear();
    world.Build();
    EXPECT_FALSE(world.CastRay({{0, 0, 0}, {0, 0, 20}}, hit));
}

TEST(PhysicsWorld, BadValuesAreNeverHit) {
    PhysicsWorld world;
    float4x4 broken = At({0, 0, 5});
    broken[3][0] = NAN;
    world.AddBody(E(1), broken, One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.AddBody(E(2), At({0, 0, 10}), One(ColliderShape::Sphere({0, 0, 0}, INFINITY)));
    world.AddBody(E(3), At({0, 0, 15}), PhysicsCollider{});
    world.AddBody(E(4), At({0, 0, 20}), One(ColliderShape::Sphere({0, 0, 0}, 1)));
    world.Build();
    Queries q{world};
    EXPECT_EQ(world.BodyCount(), 4);
    RaycastHit hit;
    ASSERT_TRUE(q.Ray({0, 0, 0}, {0, 0, 30}, hit));
    EXPECT_EQ(hit.Entity, E(4));
    EXPECT_EQ(hit.BodyIndex, 3);
    EXPECT_FALSE(world.CastRay({{NAN, 0, 0}, {0, 0, 30}}, hit));
    EXPECT_EQ(q.Overlap({0, 0, 10}, 12), std::vector<int32_t>{3});
    EXPECT_EQ(q.Overlap({0, 0, 20}, -1), std::vector<int32_t>{});
    EXPECT_EQ(q.Overlap({0, 0, 20}, NAN), std::vector<int32_t>{});
}

namespace {

// A battlefield: mixed bodies on size x size, a ground slab and a few large rocks.
void FillField(PhysicsWorld& world, uint32_t seed, int bodies, float size) {
    Random r = Random::CreateFromIndex(seed);
    float half = size * 0.5f;
    world.AddBody(E(1), At({half, -0.5f, half}), One(ColliderShape::Box({0, 0, 0}, {half, 0.5f, half})));
    for (int i = 0; i < bodies; ++i) {
        float3 p(r.NextFloat(0, size), r.NextFloat(0, 2), r.NextFloat(0, size));
        quaternion rot = math::eulerDegrees(r.NextFloat3(0, 360));
        float scale = r.NextFloat() < 0.2f ? r.NextFloat(0.5f, 3) : 1.0f;
        PhysicsCollider c;
        int shapes = 1 + r.NextInt(0, 3);
        for (int s = 0; s < shapes; ++s) {
            float3 off = r.NextFloat3(-1, 1);
            quaternion o = math::eulerDegrees(r.NextFloat3(0, 360));
            switch (r.NextInt(0, 3)) {
            case 0: c.Add(ColliderShape::Sphere(off, r.NextFloat(0.2f, 1.5f))); break;
            case 1: c.Add(ColliderShape::Box(off, r.NextFloat3(0.1f, 2), o)); break;
            default: c.Add(ColliderShape::Capsule(off, r.NextFloat(0.1f, 0.8f), r.NextFloat(0, 4), o)); break;
            }
        }
        world.AddBody(E(i + 2), At(p, rot, scale), c);
    }
    for (int i = 0; i < 5; ++i)
        world.AddBody(E(bodies + 2 + i), At({r.NextFloat(0, size), 0, r.NextFloat(0, size)}),
                      One(ColliderShape::Sphere({0, 0, 0}, r.NextFloat(0.05f, 0.15f) * size)));
}

}  // namespace

TEST(PhysicsWorld, GridAgreesWithBruteForce) {
    for (float cellSize : {0.0f, 0.7f, 1.0f, 25.0f}) {
        PhysicsWorld world;
        FillField(world, 11, 1200, 80);
        world.SetCellSize(cellSize);
        world.Build();
        Random r = Random::CreateFromIndex(99);
        int hits = 0, groundHits = 0, overlapsFound = 0;
        for (int i = 0; i < 1500; ++i) {
            float3 a(r.NextFloat(-10, 90), r.NextFloat(0.01f, 6), r.NextFloat(-10, 90));
            float3 d = r.NextFloat3(-1, 1) * r.NextFloat(0, 40);
            switch (i % 6) {
            case 0: d = float3(d.x, 0, 0); break;       // along the axes and the cell borders
            case 1: d = float3(0, d.y, 0); break;
            case 2: a = glm::floor(a); d = float3(0, 0, d.z); break;
            case 3: d = float3(0); break;
            default: break;
            }
            RaycastHit g, f;
            bool hg = world.CastRay({a, a + d}, g);
            bool hf = world.CastRayBruteForce({a, a + d}, f);
            ASSERT_EQ(hg, hf) << "cell " << cellSize << " ray " << i;
            if (hg) {
                ++hits;
                groundHits += g.BodyIndex == 0;
                EXPECT_EQ(g.Fraction, f.Fraction) << "cell " << cellSize << " ray " << i;
                EXPECT_EQ(g.BodyIndex, f.BodyIndex) << "cell " << cellSize << " ray " << i;
            }
            std::vector<OverlapHit> og, of;
            float3 c(r.NextFloat(-5, 85), r.NextFloat(-1, 4), r.NextFloat(-5, 85));
            float radius = r.NextFloat(0, 6);
            world.OverlapSphere(c, radius, og);
            world.OverlapSphereBruteForce(c, radius, of);
            ASSERT_EQ(og.size(), of.size()) << "cell " << cellSize << " overlap " << i;
            for (size_t k = 0; k < og.size(); ++k) EXPECT_EQ(og[k].BodyIndex, of[k].BodyIndex);
            overlapsFound += int(og.size());
        }
        // The field must actually be hit, or the comparison proves nothing.
        EXPECT_GT(hits - groundHits, 400);
        EXPECT_GT(overlapsFound, 3000);
        std::printf("cell %g: %d hits (%d ground), %d overlaps\n", world.CellSize(), hits, groundHits, overlapsFound);
    }
}

namespace {

// Grid and brute force must give the same hit, to the bit; false when they differ.
bool SameRay(const PhysicsWorld& world, const float3& a, const float3& b, int& hits) {
    RaycastHit g, f;
    bool hg = world.CastRay({a, b}, g);
    bool hf = world.CastRayBruteForce({a, b}, f);
    if (hg != hf) return false;
    if (!hg) return true;
    ++hits;
    return g.BodyIndex == f.BodyIndex && g.Fraction == f.Fraction && g.Position == f.Position && g.Normal == f.Normal;
}

}  // namespace

// The grid walk meets a body in many cells, starts and stops inside cells, and runs along and across
// cell borders; each family of segments must agree with brute force.
TEST(PhysicsWorld, GridWalkAgreesAtCellBordersAndEnds) {
    PhysicsWorld world;
    // Unit cells; a lattice of small mixed bodies, one body across many cells, and ground too big
    // for the grid.
    int32_t id = 1;
    world.AddBody(E(id++), At({10, -0.5f, 10}), One(ColliderShape::Box({0, 0, 0}, {12, 0.5f, 12})));
    for (int x = 0; x < 20; x += 2)
        for (int z = 0; z < 20; z += 2) {
            const ColliderShape shapes[] = {ColliderShape::Sphere({0, 0, 0}, 0.3f),
                                            ColliderShape::Box({0, 0, 0}, {0.4f, 0.4f, 0.25f}, math::rotateY(0.3f)),
                                            ColliderShape::CapsuleAlongAxis({0, 0, 0}, 0.2f, 1.5f, 0)};
            world.AddBody(E(id++), At({float(x) + 0.5f, 0.5f, float(z) + 0.5f}), One(shapes[(x + z / 2) % 3]));
        }
    // A thin plate through the lattice, so segments meet it first and lattice bodies after, in its cells.
    world.AddBody(E(id++), At({10, 0.5f, 10}, math::rotateY(0.5f)), One(ColliderShape::Box({0, 0, 0}, {5, 0.1f, 4})));
    world.SetCellSize(1.0f);
    world.Build();
    ASSERT_EQ(world.CellSize(), 1.0f);

    // Starts on a line, one fine step apart, or scattered around the lattice bodies.
    auto line = [](float3 origin, float3 step) { return [=](int i) { return origin + step * float(i); }; };
    auto nearBodies = [](int i) {
        return float3(float(2 * (i % 10)) + 0.5f + 0.9f * std::sin(float(i)), 0.5f + 0.3f * std::cos(float(i) * 0.7f),
                      float(2 * (i / 10 % 10)) + 0.5f + 0.9f * std::cos(float(i) * 1.3f));
    };
    struct Family {
        const char* name;
        float3 direction;  // the segment's displacement
        std::function<float3(int)> start;
        int steps;
    };
    const Family families[] = {
        // Fine sweeps cross every cell border, so some segments run within a hair of one.
        {"along +x", {25, 0, 0}, line({-3, 0.5f, 0}, {0, 0, 1.0f / 512}), 10240},
        {"along -x", {-25, 0, 0}, line({22, 0.45f, 0}, {0, 0, 1.0f / 512}), 10240},
        {"along +z", {0, 0, 25}, line({0, 0.55f, -3}, {1.0f / 512, 0, 0}), 10240},
        {"along -z slightly down", {0, -0.4f, -25}, line({0, 0.75f, 22}, {1.0f / 512, 0, 0}), 10240},
        {"down", {0, -3, 0}, line({0, 2.5f, 0}, {1.0f / 64, 0, 1.0f / 128}), 2560},
        {"up from inside the ground", {0, 3, 0}, line({0, -0.5f, 0}, {1.0f / 64, 0, 1.0f / 128}), 2560},
        {"diagonal", {20, 0, 20}, line({-2, 0.5f, 2}, {1.0f / 256, 0, -1.0f / 256}), 2048},
        {"diagonal through corners", {-20, 0.5f, -20}, line({-1, 0.3f, -1}, {1.0f / 64, 0, 1.0f / 64}), 1600},
        {"short, inside cells", {0.3f, 0.05f, -0.2f}, nearBodies, 4000},
        {"points", {0, 0, 0}, nearBodies, 4000},
        {"tiny sideways drift", {25, 1e-35f, -1e-34f}, line({-3, 0.5f, 0}, {0, 0, 1.0f / 128}), 2560},
        {"from far outside", {60, -1, 60}, line({-30, 1.2f, -28}, {1.0f / 32, 0, -1.0f / 32}), 1280},
    };
    for (const Family& f : families) {
        int hits = 0, bad = 0;
        for (int i = 0; i < f.steps; ++i) {
            const float3 a = f.start(i);
            if (!SameRay(world, a, a + f.direction, hits)) ++bad;
        }
        EXPECT_EQ(bad, 0) << f.name;
        EXPECT_GT(hits, f.steps / 50) << f.name;  // the family must meet bodies, or it proves nothing
    }
}

// A body across many cells is one answer: one overlap entry, one hit, whichever cell finds it.
TEST(PhysicsWorld, HugeBodiesAreMetOnce) {
    struct Case {
        const char* name;
        ColliderShape shape;
        quaternion rotation;
    };
    const Case cases[] = {
        {"box over a hundred cells", ColliderShape::Box({0, 0, 0}, {6, 1, 4}), math::rotateY(0.4f)},
        {"long capsule", ColliderShape::CapsuleAlongAxis({0, 0, 0}, 0.5f, 20, 0), math::rotateY(0.7f)},
        {"sphere too big for the grid", ColliderShape::Sphere({0, 0, 0}, 30), math::identity()},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        world.AddBody(E(1), At({-20, 0, -20}), One(ColliderShape::Sphere({0, 0, 0}, 0.5f)));
        world.AddBody(E(2), At({0, 0, 0}, c.rotation), One(c.shape));
        world.AddBody(E(3), At({20, 0, 20}), One(ColliderShape::Sphere({0, 0, 0}, 0.5f)));
        world.SetCellSize(0.5f);
        world.Build();
        Queries q{world};
        EXPECT_EQ(q.Overlap({0, 0, 0}, 8), std::vector<int32_t>{1}) << c.name;
        EXPECT_EQ(q.Overlap({0, 0, 0}, 40), (std::vector<int32_t>{0, 1, 2})) << c.name;
        RaycastHit hit;
        for (const float3& from : {float3(-15, 0.2f, 0.3f), float3(15, -0.2f, 0.1f), float3(0.2f, 0.1f, -15)}) {
            ASSERT_TRUE(q.Ray(from, -from, hit)) << c.name;
            EXPECT_EQ(hit.BodyIndex, 1) << c.name;
        }
        ASSERT_TRUE(q.Ray({0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, hit)) << c.name;  // a point inside
        EXPECT_EQ(hit.Fraction, 0.0f);
    }
}

// Two bodies hit at exactly the same fraction, from cells met in either order: the lower index wins.
TEST(PhysicsWorldRay, EqualFractionsGoToTheLowerIndexWhateverTheCell) {
    for (float cell : {0.3f, 1.0f, 7.0f}) {
        PhysicsWorld world;
        // Two boxes whose faces at x = 5 and x = 6 coincide; the higher index spans more cells.
        world.AddBody(E(1), At({0, 0, -40}), One(ColliderShape::Sphere({0, 0, 0}, 0.5f)));
        world.AddBody(E(2), At({5.5f, 0, 2}), One(ColliderShape::Box({0, 0, 0}, {0.5f, 1, 2})));
        world.AddBody(E(3), At({5.5f, 0, -3}), One(ColliderShape::Box({0, 0, 0}, {0.5f, 1, 4})));
        world.SetCellSize(cell);
        world.Build();
        Queries q{world};
        RaycastHit hit;
        // Both span x in [5, 6] and overlap for z in [0, 1].
        for (float z : {0.0f, 0.25f, 0.5f, 1.0f}) {
            ASSERT_TRUE(q.Ray({0, 0, z}, {10, 0, z}, hit)) << cell << " " << z;
            EXPECT_EQ(hit.Fraction, 0.5f);
            EXPECT_EQ(hit.BodyIndex, 1) << cell << " " << z;
            ASSERT_TRUE(q.Ray({10, 0, z}, {0, 0, z}, hit));
            EXPECT_EQ(hit.Fraction, 0.4f);
            EXPECT_EQ(hit.BodyIndex, 1) << cell << " " << z;
        }
    }
}

TEST(PhysicsWorld, ConcurrentQueriesGiveTheSameAnswers) {
    PhysicsWorld world;
    FillField(world, 5, 1000, 200);
    world.Build();
    const int n = 2000;
    std::vector<RaycastInput> rays(n);
    Random r = Random::CreateFromIndex(1);
    for (RaycastInput& ray : rays) {
        ray.Start = float3(r.NextFloat(0, 200), 1, r.NextFloat(0, 200));
        ray.End = ray.Start + r.NextFloat3(-20, 20);
    }
    auto run = [&](std::vector<float>& fractions, std::vector<size_t>& overlaps) {
        std::vector<OverlapHit> out;
        for (int i = 0; i < n; ++i) {
            RaycastHit hit;
            fractions[size_t(i)] = world.CastRay(rays[size_t(i)], hit) ? hit.Fraction : -1.0f;
            world.OverlapSphere(rays[size_t(i)].Start, 3, out);
            overlaps[size_t(i)] = out.size();
        }
    };
    std::vector<float> expectedF(n);
    std::vector<size_t> expectedO(n);
    run(expectedF, expectedO);
    std::vector<std::vector<float>> f(4, std::vector<float>(n));
    std::vector<std::vector<size_t>> o(4, std::vector<size_t>(n));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { run(f[size_t(t)], o[size_t(t)]); });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(f[size_t(t)], expectedF);
        EXPECT_EQ(o[size_t(t)], expectedO);
    }
}

namespace {

struct BodyRecord {
    Entity entity;
    float4x4 localToWorld;
    PhysicsCollider collider;
};

// Mixed bodies as the battle has them, with a few that must never be hit among them.
std::vector<BodyRecord> MixedBodies(int count, float size) {
    Random r = Random::CreateFromIndex(5);
    std::vector<BodyRecord> bodies;
    for (int i = 0; i < count; ++i) {
        PhysicsCollider c;
        int shapes = 1 + r.NextInt(0, 3);
        for (int s = 0; s < shapes; ++s) {
            float3 off = r.NextFloat3(-1, 1);
            switch (r.NextInt(0, 3)) {
            case 0: c.Add(ColliderShape::Sphere(off, r.NextFloat(0.2f, 1.5f))); break;
            case 1: c.Add(ColliderShape::Box(off, r.NextFloat3(0.1f, 2), math::eulerDegrees(r.NextFloat3(0, 360)))); break;
            default: c.Add(ColliderShape::Capsule(off, r.NextFloat(0.1f, 0.8f), r.NextFloat(0, 4))); break;
            }
        }
        float4x4 m = At({r.NextFloat(0, size), r.NextFloat(0, 2), r.NextFloat(0, size)},
                        math::eulerDegrees(r.NextFloat3(0, 360)), r.NextFloat() < 0.2f ? 2.0f : 1.0f);
        if (i % 97 == 3) m[3][1] = NAN;
        if (i % 89 == 5) c.Shapes[c.ShapeCount - 1].Radius = INFINITY;
        if (i % 83 == 7) c = PhysicsCollider{};
        bodies.push_back({E(i + 1), m, c});
    }
    return bodies;
}

}  // namespace

// The rebuild adds its bodies all at once and builds the grid in parallel; the answers must be
// those of bodies added one by one, to the bit, with one worker or several.
TEST(PhysicsWorld, BodiesAddedAtOnceAnswerAsBodiesAddedOneByOne) {
    const std::vector<BodyRecord> bodies = MixedBodies(3000, 120);
    const PhysicsCollider ground = One(ColliderShape::Box({0, 0, 0}, {60, 0.5f, 60}));
    JobSystem::SetWorkerCount(1);
    PhysicsWorld expected;
    expected.AddBody(E(100000), At({60, -0.5f, 60}), ground);
    for (const BodyRecord& b : bodies) expected.AddBody(b.entity, b.localToWorld, b.collider);
    expected.Build();
    const float4x4 groundAt = At({60, -0.5f, 60});
    std::vector<PhysicsWorld::BodySource> sources{{E(100000), &groundAt, &ground}};
    for (const BodyRecord& b : bodies) sources.push_back({b.entity, &b.localToWorld, &b.collider});
    // Kept between the rounds, as the rebuild keeps its world.
    PhysicsWorld reused;
    constexpr int workerCounts[] = {1, 4, 15};
    for (int round = 0; round < 6; ++round) {
        const int workers = workerCounts[round / 2];
        JobSystem::SetWorkerCount(workers);
        PhysicsWorld fresh;
        // Odd rounds: every body at once, the rebuild's way; even: the ground alone first.
        PhysicsWorld& world = round % 2 ? reused : fresh;
        world.Clear();
        if (round % 2) {
            world.AddBodies(sources.data(), int32_t(sources.size()));
        } else {
            world.AddBody(E(100000), groundAt, ground);
            world.AddBodies(sources.data() + 1, int32_t(sources.size()) - 1);
        }
        world.Build();
        ASSERT_EQ(world.BodyCount(), expected.BodyCount());
        EXPECT_EQ(world.CellSize(), expected.CellSize());
        Random r = Random::CreateFromIndex(17);
        int hits = 0;
        for (int i = 0; i < 2000; ++i) {
            float3 a(r.NextFloat(-10, 130), r.NextFloat(0.01f, 5), r.NextFloat(-10, 130));
            float3 b = a + r.NextFloat3(-1, 1) * r.NextFloat(0, 50);
            RaycastHit g, f;
            bool hg = world.CastRay({a, b}, g);
            ASSERT_EQ(hg, expected.CastRay({a, b}, f)) << "workers " << workers << " ray " << i;
            if (hg) {
                ++hits;
                EXPECT_EQ(g.BodyIndex, f.BodyIndex);
                EXPECT_EQ(g.Fraction, f.Fraction);
                EXPECT_EQ(g.Normal, f.Normal);
            }
            std::vector<OverlapHit> og, of;
            float3 c(r.NextFloat(-5, 125), r.NextFloat(-1, 4), r.NextFloat(-5, 125));
            float radius = r.NextFloat(0, 6);
            world.OverlapSphere(c, radius, og);
            expected.OverlapSphere(c, radius, of);
            ASSERT_EQ(og.size(), of.size()) << "workers " << workers << " overlap " << i;
            for (size_t k = 0; k < og.size(); ++k) EXPECT_EQ(og[k].BodyIndex, of[k].BodyIndex);
        }
        EXPECT_GT(hits, 1000);
    }
    JobSystem::SetWorkerCount(0);
}

// The rebuild takes shortcuts when the median body size stays near the last one (the median
// picked among the few sizes round it, the large bodies sorted out while placing). Step after
// step, the world it builds must be the plain build's to the bit: the median moving a little,
// jumping away, flat bodies whose largeness the small move decides, a ground that comes and goes,
// a cell edge set by hand, and bodies handed over in uneven runs, on 1, 4 and 15 workers.
TEST(PhysicsWorld, RebuildShortcutsBuildThePlainGrid) {
    constexpr int kSmall = 1500, kFlat = 40;
    Random r = Random::CreateFromIndex(23);
    std::vector<float> radius(kSmall);
    std::vector<float4x4> at(kSmall + kFlat + 1);
    for (int i = 0; i < kSmall; ++i) {
        radius[size_t(i)] = r.NextFloat(0.49f, 0.51f);
        at[size_t(i)] = At({r.NextFloat(0, 100), r.NextFloat(0, 2), r.NextFloat(0, 100)});
    }
    // A body spanning 15 cells across or more is too large for the grid; with a median near 1,
    // these are spread round that border, finer than the cell edge moves from step to step.
    for (int i = 0; i < kFlat; ++i)
        at[size_t(kSmall + i)] = At({r.NextFloat(0, 100), 1, r.NextFloat(0, 100)}, math::eulerDegrees({0, 0, 0}));
    at[size_t(kSmall + kFlat)] = At({50, -0.5f, 50});
    const PhysicsCollider ground = One(ColliderShape::Box({0, 0, 0}, {60, 0.5f, 60}));

    PhysicsWorld reused;
    std::vector<PhysicsCollider> colliders(kSmall + kFlat + 1);
    std::vector<Entity> entities(colliders.size());
    for (int step = 0; step < 24; ++step) {
        JobSystem::SetWorkerCount(step < 8 ? 1 : step < 16 ? 4 : 15);
        // Steps 6, 14 and 22 grow every body by a third (the median leaves its window), the next
        // ones shrink them back; step 11 sets the cell edge by hand; the ground is there every
        // other step.
        const float grow = step % 8 == 6 ? 1.33f : 1.0f;
        const bool withGround = step % 2 == 0;
        const int count = kSmall + kFlat + (withGround ? 1 : 0);
        for (int i = 0; i < kSmall; ++i)
            colliders[size_t(i)] = One(ColliderShape::Sphere({0, 0, 0}, (radius[size_t(i)] + 2e-6f * float(step)) * grow));
        for (int i = 0; i < kFlat; ++i) {
            const float half = 0.5f * (14.9f + 0.005f * float(i)) * grow;
            colliders[size_t(kSmall + i)] = One(ColliderShape::Box({0, 0, 0}, {half, 0.1f, half}));
        }
        colliders[size_t(kSmall + kFlat)] = ground;
        for (int i = 0; i < count; ++i) entities[size_t(i)] = E(i + 1);
        const float cellSize = step == 11 ? 1.5f : 0.0f;

        PhysicsWorld plain;
        plain.SetCellSize(cellSize);
        for (int i = 0; i < count; ++i) plain.AddBody(entities[size_t(i)], at[size_t(i)], colliders[size_t(i)]);
        plain.Build();

        // Runs of 0 to 300 bodies, as chunks hand them over.
        std::vector<PhysicsWorld::BodyRun> runs;
        for (int begin = 0; begin < count;) {
            const int n = std::min(count - begin, r.NextInt(0, 300));
            runs.push_back({&entities[size_t(begin)], &at[size_t(begin)], &colliders[size_t(begin)], n});
            begin += n;
        }
        reused.Clear();
        reused.SetCellSize(cellSize);
        reused.AddBodyRuns(runs.data(), int32_t(runs.size()));
        reused.Build();
        ASSERT_EQ(reused.BodyCount(), count);
        for (int i = 0; i < count; ++i) ASSERT_EQ(reused.GetBodyEntity(i), entities[size_t(i)]) << "step " << step;
        EXPECT_TRUE(reused.SameGridAs(plain)) << "step " << step << ", cell " << plain.CellSize() << " vs "
                                              << reused.CellSize();
        Queries q{reused};
        int hits = 0;
        for (int i = 0; i < 200; ++i) {
            float3 a(r.NextFloat(-5, 105), r.NextFloat(0.01f, 3), r.NextFloat(-5, 105));
            RaycastHit hit;
            hits += q.Ray(a, a + r.NextFloat3(-1, 1) * 30.0f, hit);
            q.Overlap(a, r.NextFloat(0, 4));
        }
        EXPECT_GT(hits, 50) << "step " << step;
    }
    JobSystem::SetWorkerCount(0);
}

// The grid walk reads each body's shapes from its cell entries, brute force from the body record.
// Bodies of one to eight shapes (the most a collider holds) go in through runs of uneven length, so
// the shapes lie with gaps between batches; some bodies are twins in the same place, so their hits
// tie. Every hit field must match brute force to the bit, misses included, for rays at random,
// along the cell borders and through cell corners.
TEST(PhysicsWorld, GridRaysReadTheShapesBruteForceReads) {
    constexpr int kBodies = 900;
    constexpr float kSize = 60.0f, kCell = 2.0f;
    for (uint32_t seed : {31u, 32u, 33u}) {
        Random r = Random::CreateFromIndex(seed);
        std::vector<Entity> entities;
        std::vector<float4x4> at;
        std::vector<PhysicsCollider> colliders;
        entities.push_back(E(1));
        at.push_back(At({kSize / 2, -0.5f, kSize / 2}));
        colliders.push_back(One(ColliderShape::Box({0, 0, 0}, {kSize / 2, 0.5f, kSize / 2})));
        for (int i = 0; i < kBodies; ++i) {
            if (i % 15 == 14) {  // a twin of the body before
                entities.push_back(E(int32_t(entities.size()) + 1));
                at.push_back(at.back());
                colliders.push_back(colliders.back());
                continue;
            }
            PhysicsCollider c;
            const int shapes = 1 + r.NextInt(0, PhysicsCollider::MaxShapes);
            for (int s = 0; s < shapes; ++s) {
                const float3 off = r.NextFloat3(-1.5f, 1.5f);
                const quaternion o = math::eulerDegrees(r.NextFloat3(0, 360));
                switch (r.NextInt(0, 3)) {
                case 0: c.Add(ColliderShape::Sphere(off, r.NextFloat(0.1f, 0.8f))); break;
                case 1: c.Add(ColliderShape::Box(off, r.NextFloat3(0.1f, 1), o)); break;
                default: c.Add(ColliderShape::Capsule(off, r.NextFloat(0.1f, 0.5f), r.NextFloat(0, 2), o)); break;
                }
            }
            entities.push_back(E(int32_t(entities.size()) + 1));
            at.push_back(At({r.NextFloat(0, kSize), r.NextFloat(0, 2), r.NextFloat(0, kSize)},
                            math::eulerDegrees(r.NextFloat3(0, 360)), r.NextFloat() < 0.2f ? r.NextFloat(0.5f, 2) : 1.0f));
            colliders.push_back(c);
        }
        std::vector<PhysicsWorld::BodyRun> runs;
        for (size_t first = 0; first < entities.size();) {
            const int32_t n = std::min(int32_t(r.NextInt(0, 120)), int32_t(entities.size() - first));
            runs.push_back({entities.data() + first, at.data() + first, colliders.data() + first, n});
            first += size_t(n);
        }
        PhysicsWorld world;
        world.SetCellSize(kCell);
        world.AddBodyRuns(runs.data(), int32_t(runs.size()));
        world.Build();
        ASSERT_EQ(world.CellSize(), kCell);

        int hits = 0, bad = 0, ties = 0;
        for (int i = 0; i < 6000; ++i) {
            float3 a(r.NextFloat(-5, kSize + 5), r.NextFloat(-0.5f, 3), r.NextFloat(-5, kSize + 5));
            float3 d = r.NextFloat3(-1, 1) * r.NextFloat(0, 30);
            switch (i % 5) {
            case 0: a.z = std::round(a.z / kCell) * kCell; d = float3(d.x, 0, 0); break;  // on a cell border
            case 1: a.x = std::round(a.x / kCell) * kCell; d = float3(0, d.y * 0.1f, d.z); break;
            case 2: a = glm::round(a / kCell) * kCell; d = float3(d.x, 0, d.x); break;  // through corners
            case 3: d = float3(0); break;
            default: break;
            }
            RaycastHit g, f;
            const bool hg = world.CastRay({a, a + d}, g), hf = world.CastRayBruteForce({a, a + d}, f);
            if (hg != hf || (hg && !(g.Entity == f.Entity && g.BodyIndex == f.BodyIndex && g.Fraction == f.Fraction &&
                                     g.Position == f.Position && g.Normal == f.Normal)))
                ++bad;
            hits += hg;
            // A twin's hit is a tie the lower index must win.
            ties += hg && g.BodyIndex > 0 && g.BodyIndex + 1 < world.BodyCount() && at[size_t(g.BodyIndex + 1)] == at[size_t(g.BodyIndex)];
        }
        EXPECT_EQ(bad, 0) << "seed " << seed;
        EXPECT_GT(hits, 3000) << "seed " << seed;  // the rays must meet bodies, and tie, or this proves little
        EXPECT_GT(ties, 20) << "seed " << seed;
    }
}
