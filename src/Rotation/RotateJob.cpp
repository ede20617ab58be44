#include "Rotation/RotateJob.h"

#include <algorithm>
#include <cmath>

namespace math = eng::math;

float RotateJob::SignedDifference(float targetHeading, float currentHeading) {
    float d = targetHeading - currentHeading;
    d -= 360.0f * std::floor(d / 360.0f);
    d = std::clamp(d, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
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

    const float difference = SignedDifference(math::yawDegrees(rotation.targetRotation),
                                              math::yawDegrees(current));
    if (std::fabs(difference) < 0.1f) return;

    const float step = rotation.rotationSpeed * deltaTime;
    const float sign = difference > 0 ? 1.0f : -1.0f;
    const float turn = sign * std::min(std::fabs(difference), step) / 57.29578f;
    // About the entity's own up axis: the y rotation goes on the right.
    const eng::quaternion turned = math::mul(current, math::rotateY(turn));

    transform.Rotation = hasParent ? math::mul(math::inverse(parentRotation), turned) : turned;
}
