/*
 * Advances one tank by a step, using the force and remaining distance that TankSteeringJob left in
 * the body. Arrival ends the step early; otherwise the speed limit, the hull's turn and the new
 * velocity are worked out in that order, and the position moves last.
 */
#include "Locomotion/TankLocomotionJob.h"

namespace math = eng::math;
using eng::float3;

void TankLocomotionJob::Execute(eng::LocalTransform& transform, eng::AgentBody& body,
                                const TankLocomotion& locomotion, const eng::AgentShape& shape) const {
    if (body.IsStopped) return;
    const float dt = deltaTime;
    // As the steering measured it; the move below does not update it.
    const float remaining = body.RemainingDistance;

    if (remaining <= locomotion.StoppingDistance + ArrivalTolerance) {
        body.Velocity = float3(0.0f);
        body.IsStopped = true;
        return;
    }

    float maxSpeed = locomotion.Speed;
    if (locomotion.AutoBreaking) {
        // With Speed 4, StoppingDistance 0 and Radius 1, braking starts at 2 units; at 1 unit left
        // the limit is 1 + 3 * 0.5 = 2.5.
        const float brakeDistance = locomotion.StoppingDistance + 2.0f * shape.Radius;
        if (remaining <= brakeDistance)
            maxSpeed = 0.25f * locomotion.Speed +
                       (locomotion.Speed - 0.25f * locomotion.Speed) * (remaining / brakeDistance);
    }

    const float forceLength = math::length(body.Force);
    // Only shortened, never stretched: a longer force would push the desired speed above maxSpeed.
    if (forceLength > 1.0f) body.Force = body.Force / forceLength;

    // The hull turns towards the velocity of the previous step.
    const float3 velocity = body.Velocity;
    bool turns = true;
    eng::quaternion heading;
    if (shape.Type == eng::AgentShapeType::Cylinder)
        heading = math::rotateY(math::atan2(velocity.x, velocity.z));
    else if (shape.Type == eng::AgentShapeType::Circle)
        heading = math::rotateZ(-math::atan2(velocity.x, velocity.y));
    else
        turns = false;
    if (turns) transform.Rotation = math::slerp(transform.Rotation, heading, dt * locomotion.AngularSpeed);

    const float3 direction = math::normalizesafe(velocity);
    const float3 right = math::rotate(transform.Rotation, float3(1, 0, 0));
    // A standing tank has a zero direction, so the dot product is 0 and the drive stays on,
    // letting it start.
    const float desiredSpeed = math::dot(direction, right) > DriveCutThreshold ? 0.0f : maxSpeed;

    body.Velocity = velocity + (body.Force * desiredSpeed - velocity) * (dt * locomotion.Acceleration);

    const float speed = math::length(body.Velocity);
    if (speed < MinimumSpeed) return;
    // The last step is cut to the distance left, so the tank does not overshoot.
    if (speed * dt > remaining)
        transform.Position += body.Velocity / speed * remaining;
    else
        transform.Position += body.Velocity * dt;
}
