#pragma once
#include "Combat/RotationComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Turns an entity about its own up axis towards the heading of its target rotation.
struct RotateJob {
    float deltaTime = 0;
    eng::ComponentLookup<eng::Parent> entitiesWithParents;
    eng::ComponentLookup<eng::LocalToWorld> parentTransforms;

    void Execute(eng::Entity entity, eng::LocalTransform& transform, const RotationComponent& rotation) const;
    // The same turn for an entity known to have no parent, or known to have this one.
    void TurnRoot(eng::LocalTransform& transform, const RotationComponent& rotation) const;
    void TurnChild(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent& parent) const;

    // Target minus current heading, wrapped into (-180, 180]; exactly behind gives +180.
    static float SignedDifference(float targetHeading, float currentHeading);

    // The turn of one step of `step` degrees from `current` towards the heading of `target`, in
    // radians about the own up axis; false (no turn) within a tenth of a degree of it.
    static bool TurnAngle(const eng::quaternion& target, const eng::quaternion& current, float step, float& radians);
    // The same worked out literally from both headings in degrees: the reference TurnAngle is
    // held to, bit for bit.
    static bool TurnAngleFromHeadings(const eng::quaternion& target, const eng::quaternion& current, float step,
                                      float& radians);

private:
    void Turn(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent* parent) const;
};
