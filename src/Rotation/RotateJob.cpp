#include "Rotation/RotateJob.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace math = eng::math;

namespace {

// The quick form decides only when the gap is this far (degrees) from an edge; its own error,
// and the literal form's, are below 1e-3 degrees.
constexpr float Margin = 0.01f;
constexpr double Radians = 3.14159265358979323846 / 180.0;
const float SettledTan = float(std::tan((0.1 - Margin) * Radians));
const float HalfTurnTan = float(std::tan(Margin * Radians));

// The gap between two headings as a sine and cosine, both scaled by the same positive factor:
// from the rotations' forward axes on the ground, with no angle worked out. Within the margin
// as long as both forward axes stay within 60 degrees of the ground (never true of a quaternion
// that is zero, tiny, huge or not finite); false otherwise.
bool HeadingGap(const eng::quaternion& target, const eng::quaternion& current, float& sine, float& cosine) {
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
    sine = tx * cz - tz * cx;
    cosine = tx * cx + tz * cz;
    return true;
}

}  // namespace

RotateJob::Step RotateJob::StepOf(float degrees) {
    // Beyond both the dead band and the step, clearly; only for steps well short of a right angle.
    // A step that is not a number takes no whole step (the literal turn takes the gap then).
    const float beyond = std::max(0.1f, degrees) + Margin;
    if (std::isnan(degrees) || !(beyond < 60.0f)) return {degrees, 0, false};
    return {degrees, float(std::tan(double(beyond) * Radians)), true};
}

eng::quaternion RotateJob::Step::RotateY(float radians) {
    const int side = std::signbit(radians) ? 1 : 0;
    if (!turnKnown[side] || std::bit_cast<uint32_t>(radians) != std::bit_cast<uint32_t>(turn[side])) {
        turn[side] = radians;
        turnRotation[side] = math::rotateY(radians);
        turnKnown[side] = true;
    }
    return turnRotation[side];
}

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

bool RotateJob::TurnAngle(const eng::quaternion& target, const eng::quaternion& current, const Step& step,
                          float& radians) {
    // The two headings cost two double atan2 calls and two fmods. Most entities are either
    // settled or turning at full speed, where only the side of the turn matters: the gap's sine
    // and cosine answer those by comparing with the tangents of the edges, when it is clearly
    // clear of the dead band, the step and the half turn. The literal form answers the rest.
    float s, c;
    if (HeadingGap(target, current, s, c)) {
        if (c > 0 && std::fabs(s) < SettledTan * c) return false;
        const bool beyondStep = step.sure && (c <= 0 || std::fabs(s) > step.beyondTan * c);
        const bool shortOfHalfTurn = c > 0 || std::fabs(s) > HalfTurnTan * -c;
        if (beyondStep && shortOfHalfTurn) {
            radians = (s > 0 ? 1.0f : -1.0f) * step.degrees / 57.29578f;
            return true;
        }
    }
    return TurnAngleFromHeadings(target, current, step.degrees, radians);
}

void RotateJob::Execute(eng::Entity entity, eng::LocalTransform& transform, const RotationComponent& rotation) const {
    if (!rotation.rotationEnabled) return;
    eng::Parent parent;
    Step step = StepOf(rotation.rotationSpeed * deltaTime);
    Turn(transform, rotation, entitiesWithParents.TryGetComponent(entity, parent) ? &parent : nullptr, step);
}

void RotateJob::TurnRoot(eng::LocalTransform& transform, const RotationComponent& rotation, Step& step) const {
    if (rotation.rotationEnabled) Turn(transform, rotation, nullptr, step);
}

void RotateJob::TurnChild(eng::LocalTransform& transform, const RotationComponent& rotation,
                          const eng::Parent& parent, Step& step) const {
    if (rotation.rotationEnabled) Turn(transform, rotation, &parent, step);
}

void RotateJob::Turn(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent* parent,
                     Step& step) const {
    // Headings are compared in world terms: a turret's rotation is relative to its vehicle.
    eng::quaternion current = transform.Rotation;
    const bool hasParent = parent != nullptr;
    eng::quaternion parentRotation = math::identity();
    if (hasParent) {
        eng::LocalToWorld parentWorld;
        if (parentTransforms.TryGetComponent(parent->Value, parentWorld)) parentRotation = parentWorld.Rotation();
        current = math::mul(parentRotation, current);
    }

    // Entities of one kind turn at one speed, so the step's edge is seldom worked out anew.
    const float degrees = rotation.rotationSpeed * deltaTime;
    if (std::bit_cast<uint32_t>(degrees) != std::bit_cast<uint32_t>(step.degrees)) step = StepOf(degrees);
    float turn;
    if (!TurnAngle(rotation.targetRotation, current, step, turn)) return;
    // About the entity's own up axis: the y rotation goes on the right.
    const eng::quaternion turned = math::mul(current, step.RotateY(turn));

    transform.Rotation = hasParent ? math::mul(math::inverse(parentRotation), turned) : turned;
}
