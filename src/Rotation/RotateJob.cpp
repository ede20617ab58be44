#include "Rotation/RotateJob.h"

#include <algorithm>
#include <cmath>

namespace math = eng::math;

namespace {

// How far two headings are apart, in degrees, without the two angles themselves: the angle
// between the rotations' forward axes on the ground, from one float atan2. Its error is far
// below Margin as long as both forward axes stay within 60 degrees of the ground (never true of
// a quaternion that is zero, tiny, huge or not finite); false otherwise.
constexpr float Margin = 0.01f;  // degrees; both forms are within 1e-3 of the true angle

bool RoughDifference(const eng::quaternion& target, const eng::quaternion& current, float& degrees) {
    // The forward column (x and z) of each rotation's matrix, scaled by its squared length, so
    // neither needs normalising.
    auto forward = [](const eng::quaternion& q, float& x, float& z, float& lengthSq) {
        x = 2 * (q.x * q.z + q.w * q.y);
        z = q.w * q.w + q.z * q.z - q.x * q.x - q.y * q.y;
        lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    };
    float tx, tz, tn, cx, cz, cn;
    forward(target, tx, tz, tn);
    forward(current, cx, cz, cn);
    // Written so that NaN fails them: within 60 degrees of the ground, of a sane length.
    const bool flat = tx * tx + tz * tz > 0.25f * tn * tn && cx * cx + cz * cz > 0.25f * cn * cn;
    if (!(flat && tn > 1e-6f && tn < 1e6f && cn > 1e-6f && cn < 1e6f)) return false;
    degrees = std::atan2(tx * cz - tz * cx, tx * cx + tz * cz) * 57.29578f;
    return true;
}

}  // namespace

float RotateJob::SignedDifference(float targetHeading, float currentHeading) {
    float d = targetHeading - currentHeading;
    d -= 360.0f * std::floor(d / 360.0f);
    d = std::clamp(d, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

bool RotateJob::TurnAngleFromHeadings(const eng::quaternion& target, const eng::quaternion& current, float step,
                                      float& radians) {
    const float difference = SignedDifference(math::yawDegrees(target), math::yawDegrees(current));
    if (std::fabs(difference) < 0.1f) return false;
    const float sign = difference > 0 ? 1.0f : -1.0f;
    radians = sign * std::min(std::fabs(difference), step) / 57.29578f;
    return true;
}

bool RotateJob::TurnAngle(const eng::quaternion& target, const eng::quaternion& current, float step, float& radians) {
    // The two headings cost two double atan2 calls and two fmods. Most entities are either
    // settled or turning at full speed, where only the side of the turn matters; a rough
    // difference answers those when it is clearly away from the dead band, the step and the
    // half turn, and the literal form answers the rest.
    float rough;
    if (RoughDifference(target, current, rough)) {
        const float size = std::fabs(rough);
        if (size < 0.1f - Margin) return false;
        if (size > 0.1f + Margin && size > step + Margin && size < 180.0f - Margin) {
            radians = (rough > 0 ? 1.0f : -1.0f) * step / 57.29578f;
            return true;
        }
    }
    return TurnAngleFromHeadings(target, current, step, radians);
}

void RotateJob::Execute(eng::Entity entity, eng::LocalTransform& transform, const RotationComponent& rotation) const {
    if (!rotation.rotationEnabled) return;
    eng::Parent parent;
    Turn(transform, rotation, entitiesWithParents.TryGetComponent(entity, parent) ? &parent : nullptr);
}

void RotateJob::TurnRoot(eng::LocalTransform& transform, const RotationComponent& rotation) const {
    if (rotation.rotationEnabled) Turn(transform, rotation, nullptr);
}

void RotateJob::TurnChild(eng::LocalTransform& transform, const RotationComponent& rotation,
                          const eng::Parent& parent) const {
    if (rotation.rotationEnabled) Turn(transform, rotation, &parent);
}

void RotateJob::Turn(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent* parent) const {
    // Headings are compared in world terms: a turret's rotation is relative to its vehicle.
    eng::quaternion current = transform.Rotation;
    const bool hasParent = parent != nullptr;
    eng::quaternion parentRotation = math::identity();
    if (hasParent) {
        eng::LocalToWorld parentWorld;
        if (parentTransforms.TryGetComponent(parent->Value, parentWorld)) parentRotation = parentWorld.Rotation();
        current = math::mul(parentRotation, current);
    }

    float turn;
    if (!TurnAngle(rotation.targetRotation, current, rotation.rotationSpeed * deltaTime, turn)) return;
    // About the entity's own up axis: the y rotation goes on the right.
    const eng::quaternion turned = math::mul(current, math::rotateY(turn));

    transform.Rotation = hasParent ? math::mul(math::inverse(parentRotation), turned) : turned;
}
