#include "engine/navigation/AgentLocomotionSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentLocomotion.h"
#include "engine/navigation/AgentShape.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

// The rotation that faces a direction in the agent's plane: +z along it for a cylinder, +y for a circle.
quaternion Heading(const AgentShape& shape, const float3& direction) {
    if (shape.Type == AgentShapeType::Cylinder) return math::rotateY(math::atan2(direction.x, direction.z));
    return math::rotateZ(-math::atan2(direction.x, direction.y));
}

// From `from` towards `to`, turning by no more than maxRadians.
quaternion RotateTowards(const quaternion& from, const quaternion& to, float maxRadians) {
    float d = std::min(1.0f, std::abs(math::dot(from, to)));
    float angle = 2.0f * std::acos(d);
    if (angle <= maxRadians || angle < 1e-6f) return to;
    return math::slerp(from, to, maxRadians / angle);
}

struct LocomotionJob {
    float deltaTime;

    void Execute(LocalTransform& transform, AgentBody& body, const AgentLocomotion& locomotion,
                 const AgentShape& shape) const {
        if (body.IsStopped) return;
        float remaining = body.RemainingDistance;
        if (remaining <= locomotion.StoppingDistance + AgentLocomotionSystem::ArrivalTolerance) {
            body.Velocity = float3(0.0f);
            body.IsStopped = true;
            return;
        }

        float left = std::max(remaining - locomotion.StoppingDistance, 0.0f);
        float maxSpeed = std::max(locomotion.Speed, 0.0f);
        if (locomotion.AutoBraking && locomotion.Acceleration > 0.0f) {
            // The fastest speed from which the agent can still stop at its stopping distance.
            maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * locomotion.Acceleration * left));
        }

        float3 force = body.Force;
        float forceLength = math::length(force);
        if (forceLength > 1.0f) force /= forceLength;
        float3 change = shape.Flatten(force * maxSpeed) - body.Velocity;
        // Without a positive acceleration the velocity follows the force at once.
        if (locomotion.Acceleration > 0.0f) {
            float maxChange = locomotion.Acceleration * deltaTime;
            float changeLength = math::length(change);
            if (changeLength > maxChange) change *= maxChange / changeLength;
        }
        body.Velocity += change;

        float speed = math::length(body.Velocity);
        if (shape.HasKnownType() && speed >= AgentLocomotionSystem::MinimumSpeed)
            transform.Rotation = RotateTowards(transform.Rotation, Heading(shape, body.Velocity),
                                               math::radians(std::max(locomotion.AngularSpeed, 0.0f)) * deltaTime);
        if (speed < AgentLocomotionSystem::MinimumSpeed) return;
        // The last step ends at the stopping distance, and the next one arrives.
        if (speed * deltaTime > left)
            transform.Position += body.Velocity / speed * left;
        else
            transform.Position += body.Velocity * deltaTime;
    }
};

}  // namespace

void AgentLocomotionSystem::OnCreate() {
    agents_ = QueryBuilder()
                  .WithAllRW<LocalTransform, AgentBody>()
                  .WithAll<AgentLocomotion, AgentShape>()
                  .WithNone<AgentCustomLocomotionTag>()
                  .Build(GetEntityManager());
}

void AgentLocomotionSystem::OnUpdate() {
    LocomotionJob job{Time().DeltaTime};
    ScheduleParallel(job, agents_);
}

}  // namespace eng
