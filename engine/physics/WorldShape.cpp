#include "engine/physics/WorldShape.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool finite3(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float3 insideNormal(const float3& delta) { return -math::normalizesafe(delta); }

// Entry into a sphere for a start known to be outside it.
bool raySphereOutside(const float3& start, const float3& delta, const float3& center, float radius,
                      float maxFraction, float& t) {
    float3 m = start - center;
    float b = math::dot(m, delta);
    if (b >= 0.0f) return false;  // heading away
    float a = math::dot(delta, delta);
    float c = math::dot(m, m) - radius * radius;
    float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    float root = (-b - std::sqrt(disc)) / a;
    if (!(root <= maxFraction)) return false;
    t = root < 0.0f ? 0.0f : root;
    return true;
}

}  // namespace

WorldShape WorldShape::Place(const ColliderShape& shape, const float4x4& localToWorld, const glm::mat3& basis,
                             float scale) {
    WorldShape w;
    w.Type = shape.Type;
    w.Center = math::transform(localToWorld, shape.Center);
    float radius = std::fmax(shape.Radius, 0.0f) * scale;
    glm::mat3 axes = basis * glm::mat3_cast(math::normalize(shape.Orientation));
    switch (shape.Type) {
    case ColliderShapeType::Box: {
        w.Radius = 0.0f;
        w.HalfExtents = glm::max(shape.HalfExtents, float3(0.0f)) * scale;
        float3 extent(0.0f);
        for (int i = 0; i < 3; ++i) {
            w.Axis[i] = axes[i];
            extent += glm::abs(axes[i]) * w.HalfExtents[i];
        }
        w.Min = w.Center - extent;
        w.Max = w.Center + extent;
        break;
    }
    case ColliderShapeType::Capsule: {
        w.Radius = radius;
        w.Axis[1] = math::normalizesafe(axes[1], float3(0, 1, 0));
        w.HalfSegment = std::fmax(0.5f * shape.Height * scale - radius, 0.0f);
        float3 a = w.Center - w.Axis[1] * w.HalfSegment;
        float3 b = w.Center + w.Axis[1] * w.HalfSegment;
        w.Min = glm::min(a, b) - float3(radius);
        w.Max = glm::max(a, b) + float3(radius);
        break;
    }
    case ColliderShapeType::Sphere:
    default:
        w.Type = ColliderShapeType::Sphere;
        w.Radius = radius;
        w.Min = w.Center - float3(radius);
        w.Max = w.Center + float3(radius);
        break;
    }
    return w;
}

bool WorldShape::IsFinite() const {
    return finite3(Min) && finite3(Max) && finite3(Axis[0]) && finite3(Axis[1]) && finite3(Axis[2]) &&
           std::isfinite(Radius) && std::isfinite(HalfSegment) && finite3(HalfExtents);
}

bool WorldShape::CastRay(const float3& start, const float3& delta, float maxFraction, float& fraction,
                         float3& normal) const {
    switch (Type) {
    case ColliderShapeType::Sphere: {
        float3 m = start - Center;
        if (math::dot(m, m) <= Radius * Radius) {
            fraction = 0.0f;
            normal = insideNormal(delta);
            return true;
        }
        float t;
        if (!raySphereOutside(start, delta, Center, Radius, maxFraction, t)) return false;
        fraction = t;
        normal = math::normalizesafe(start + delta * t - Center);
        return true;
    }
    case ColliderShapeType::Box: {
        float3 rel = start - Center;
        float tEnter = -INFINITY, tExit = INFINITY;
        int enterAxis = -1;
        float enterSign = 0.0f;
        for (int i = 0; i < 3; ++i) {
            float s = math::dot(rel, Axis[i]);
            float d = math::dot(delta, Axis[i]);
            float h = HalfExtents[i];
            if (d == 0.0f) {
                if (s < -h || s > h) return false;
                continue;
            }
            // Divide rather than multiply by a reciprocal: a face exactly at the segment's end must
            // give exactly 1.
            float t1 = (-h - s) / d;
            float t2 = (h - s) / d;
            float sign = -1.0f;  // entering through the -h face
            if (t1 > t2) {
                std::swap(t1, t2);
                sign = 1.0f;
            }
            if (t1 > tEnter) {
                tEnter = t1;
                enterAxis = i;
                enterSign = sign;
            }
            if (t2 < tExit) tExit = t2;
            if (tEnter > tExit || tExit < 0.0f) return false;
        }
        if (tEnter <= 0.0f) {
            fraction = 0.0f;
            normal = insideNormal(delta);
            return true;
        }
        if (!(tEnter <= maxFraction)) return false;
        fraction = tEnter;
        normal = Axis[enterAxis] * enterSign;
        return true;
    }
    case ColliderShapeType::Capsule: {
        const float3& u = Axis[1];
        float3 a = Center - u * HalfSegment;
        float len = 2.0f * HalfSegment;
        float3 m = start - a;
        float proj = math::clamp(math::dot(m, u), 0.0f, len);
        float r2 = Radius * Radius;
        if (math::distancesq(start, a + u * proj) <= r2) {
            fraction = 0.0f;
            normal = insideNormal(delta);
            return true;
        }
        // The first point within Radius of the axis line, if it lies beside the inner segment, is
        // where the capsule is entered; otherwise the ray can only enter through the cap on that side.
        float md = math::dot(m, u), dd = math::dot(delta, u);
        float3 mp = m - u * md;
        float3 dp = delta - u * dd;
        float qa = math::dot(dp, dp);
        float qc = math::dot(mp, mp) - r2;
        float side = md;  // where along the axis the ray comes within reach
        if (qc > 0.0f) {
            if (qa == 0.0f) return false;  // parallel to the axis, outside its reach
            float qb = math::dot(mp, dp);
            if (qb >= 0.0f) return false;  // moving away from the axis line
            float disc = qb * qb - qa * qc;
            if (disc < 0.0f) return false;
            float t = (-qb - std::sqrt(disc)) / qa;
            if (!(t <= maxFraction)) return false;
            side = md + t * dd;
            if (side >= 0.0f && side <= len) {
                float3 p = start + delta * t;
                fraction = t;
                normal = math::normalizesafe(p - (a + u * side));
                return true;
            }
        }
        float t;
        float3 cap = side < 0.0f ? a : a + u * len;
        if (!raySphereOutside(start, delta, cap, Radius, maxFraction, t)) return false;
        fraction = t;
        normal = math::normalizesafe(start + delta * t - cap);
        return true;
    }
    }
    return false;
}

bool WorldShape::OverlapsSphere(const float3& center, float radius) const {
    switch (Type) {
    case ColliderShapeType::Sphere: {
        float r = Radius + radius;
        return math::distancesq(center, Center) <= r * r;
    }
    case ColliderShapeType::Box: {
        float3 rel = center - Center;
        float d2 = 0.0f;
        for (int i = 0; i < 3; ++i) {
            float s = math::dot(rel, Axis[i]);
            float h = HalfExtents[i];
            float excess = std::max(std::fabs(s) - h, 0.0f);
            d2 += excess * excess;
        }
        return d2 <= radius * radius;
    }
    case ColliderShapeType::Capsule: {
        const float3& u = Axis[1];
        float3 a = Center - u * HalfSegment;
        float along = math::clamp(math::dot(center - a, u), 0.0f, 2.0f * HalfSegment);
        float r = Radius + radius;
        return math::distancesq(center, a + u * along) <= r * r;
    }
    }
    return false;
}

}  // namespace eng
