/*
 * Turns a collider shape and its body's transform into the rows that the ray and sphere tests load
 * whole. Placing writes the centre, then the rows and bounds for the shape's type, and last the
 * type tag and the bounds; the finiteness check and the padding work on that result. The two
 * queries prepare a ray or sphere for a single call and hand it to the shared shape tests.
 */
#include "engine/physics/WorldShape.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ShapeTests.h"

namespace eng {

namespace {

// Zeroes lane 3, so a radius, length or type kept there must be written after this call.
void put3(float* row, const float3& v) {
    row[0] = v.x;
    row[1] = v.y;
    row[2] = v.z;
    row[3] = 0.0f;
}

// v when above 0, else 0 (NaN too).
float positive(float v) { return v > 0.0f ? v : 0.0f; }

// Exact comparison: the same rotation written with w = -1 fails it and merely takes the full
// product.
bool isIdentity(const quaternion& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

}  // namespace

WorldShape WorldShape::Place(const ColliderShape& shape, const float4x4& localToWorld, const glm::mat3& basis,
                             float scale) {
    WorldShape w;
    Place(shape, localToWorld, basis, scale, w);
    return w;
}

// IsFinite later reads every row and HalfSegment whatever the type, so w must arrive with its
// defaults in the fields this type skips.
void WorldShape::Place(const ColliderShape& shape, const float4x4& localToWorld, const glm::mat3& basis, float scale,
                       WorldShape& w) {
    const float3 center = math::transform(localToWorld, shape.Center);
    put3(w.Center, center);
    const float radius = positive(shape.Radius) * scale;
    // Most shapes sit unturned on their body: skip the product with an identity rotation.
    const glm::mat3 axes =
        isIdentity(shape.Orientation) ? basis : basis * glm::mat3_cast(math::normalize(shape.Orientation));
    float3 lo, hi;
    ColliderShapeType type = shape.Type;
    switch (shape.Type) {
    case ColliderShapeType::Box: {
        const float3 half = glm::max(shape.HalfExtents, float3(0.0f)) * scale;
        float3 extent(0.0f);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) w.Rows[j][i] = axes[i][j];
            w.Rows[i][3] = half[i];
            // Each turned axis adds its reach along x, y and z: half-extents of 1 turned 45
            // degrees about z give about (1.414, 1.414, 1).
            extent += glm::abs(axes[i]) * half[i];
        }
        lo = center - extent;
        hi = center + extent;
        break;
    }
    case ColliderShapeType::Capsule: {
        const float3 u = math::normalizesafe(axes[1], float3(0, 1, 0));
        // Height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5. A height below
        // twice the radius gives 0, a plain sphere.
        w.HalfSegment = positive(0.5f * shape.Height * scale - radius);
        const float len = 2.0f * w.HalfSegment;
        const float3 a = center - u * w.HalfSegment;
        put3(w.Rows[0], a);
        put3(w.Rows[1], a + u * len);
        put3(w.Rows[2], u);
        w.Rows[0][3] = radius;
        w.Rows[1][3] = radius * radius;
        w.Rows[2][3] = len;
        const float3 b = center + u * w.HalfSegment;
        lo = glm::min(a, b) - float3(radius);
        hi = glm::max(a, b) + float3(radius);
        break;
    }
    case ColliderShapeType::Sphere:
    // An unknown type is stored as a sphere too, so later tests read the rows written here.
    default:
        type = ColliderShapeType::Sphere;
        w.Rows[0][0] = radius;
        w.Rows[0][1] = radius * radius;
        lo = center - float3(radius);
        hi = center + float3(radius);
        break;
    }
    w.Center[3] = float(int32_t(type));
    put3(w.Min, lo);
    put3(w.Max, hi);
}

bool WorldShape::IsFinite() const {
    using namespace lanes;
    // A float is finite unless its exponent bits are all set; masked to those bits, inf and NaN
    // both read +inf.
    const V4 exponent = Splat(INFINITY);
    auto bad = [&](const float* row) { return Mask(Equal(And(Load(row), exponent), exponent)); };
    // A squared radius may overflow where the radius does not: it is left out.
    const int squared = Type() == ColliderShapeType::Capsule ? 0 : 2;
    // Bit i of a mask is lane i, so 8 drops the capsule's squared radius in lane 3; a radius of
    // 1e20 is finite, its square is not.
    const int squaredCapsule = Type() == ColliderShapeType::Capsule ? 8 : 0;
    return (bad(Center) | (bad(Rows[0]) & ~squared) | (bad(Rows[1]) & ~squaredCapsule) | bad(Rows[2]) | bad(Min) |
            bad(Max)) == 0 &&
           std::isfinite(HalfSegment);
}

// Lane 3 stays 0, as the bounds tests expect.
void WorldShape::Pad(float pad) {
    for (int i = 0; i < 3; ++i) {
        Min[i] -= pad;
        Max[i] += pad;
    }
}

// On a miss, fraction and normal are left untouched.
bool WorldShape::CastRay(const float3& start, const float3& delta, float maxFraction, float& fraction,
                         float3& normal) const {
    return shapetests::RayShape(*this, shapetests::QueryRay(start, delta), maxFraction, fraction, normal);
}

bool WorldShape::OverlapsSphere(const float3& center, float radius) const {
    return shapetests::SphereShape(*this, shapetests::QuerySphere(center, radius));
}

}  // namespace eng
