#pragma once
#include <limits>

#include "Combat/RotationComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Turns an entity about its own up axis towards the heading of its target rotation.
struct RotateJob {
    float deltaTime = 0;
    eng::ComponentLookup<eng::Parent> entitiesWithParents;
    eng::ComponentLookup<eng::LocalToWorld> parentTransforms;

    // A step of turning and the tangent of the gap beyond which a turn surely takes the whole
    // step (`sure` false when no gap is sure to): worked out once for the entities turning at
    // one speed. The default matches no step.
    struct Step {
        float degrees = std::numeric_limits<float>::quiet_NaN();
        float beyondTan = 0;
        bool sure = false;
        // math::rotateY(radians), kept for the last turn each way: most turning entities take
        // the whole step, left or right, so the sine and cosine are seldom worked out anew.
        eng::quaternion RotateY(float radians);
        float turn[2] = {0, 0};
        eng::quaternion turnRotation[2] = {};
        bool turnKnown[2] = {false, false};
    };
    static Step StepOf(float degrees);

    void Execute(eng::Entity entity, eng::LocalTransform& transform, const RotationComponent& rotation) const;
    // The same turn for an entity known to have no parent, or known to have this one; `step` is
    // a cache kept along a run of entities, updated when the step size changes.
    void TurnRoot(eng::LocalTransform& transform, const RotationComponent& rotation, Step& step) const;
    void TurnChild(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent& parent,
                   Step& step) const;

    // Target minus current heading, wrapped into (-180, 180]; exactly behind gives +180.
    static float SignedDifference(float targetHeading, float currentHeading);

    // The turn of one step from `current` towards the heading of `target`, in radians about the
    // own up axis; false (no turn) within a tenth of a degree of it.
    static bool TurnAngle(const eng::quaternion& target, const eng::quaternion& current, const Step& step,
                          float& radians);
    // The same worked out literally from both headings in degrees: the reference TurnAngle is
    // held to, bit for bit.
    static bool TurnAngleFromHeadings(const eng::quaternion& target, const eng::quaternion& current, float step,
                                      float& radians);

private:
    void Turn(eng::LocalTransform& transform, const RotationComponent& rotation, const eng::Parent* parent,
              Step& step) const;
};
