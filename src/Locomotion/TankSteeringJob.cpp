/*
 * Steers in a straight line; a stopped agent keeps its last force and distance.
 */
#include "Locomotion/TankSteeringJob.h"

void TankSteeringJob::Execute(eng::AgentBody& body, const TankLocomotion&, const eng::LocalTransform& transform) const {
    if (body.IsStopped) return;
    const eng::float3 toDestination = body.Destination - transform.Position;
    const float distance = eng::math::length(toDestination);
    // At the destination itself the force is zero, avoiding a division by zero.
    body.Force = distance > 1.1920929e-7f ? toDestination / distance : eng::float3(0.0f);
    body.RemainingDistance = distance;
}
