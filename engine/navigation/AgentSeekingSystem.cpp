/*
 * Overwrites the force of moving agents without custom locomotion with a unit direction, in a
 * parallel job where each agent writes only its own body.
 */
#include "engine/navigation/AgentSeekingSystem.h"

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentLocomotion.h"
#include "engine/navigation/AgentShape.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {
struct SeekJob {
    void Execute(AgentBody& body, const AgentShape& shape, const LocalTransform& transform) const {
        // A stopped agent keeps its last force and distance.
        if (body.IsStopped) return;
        float3 toDestination = shape.Flatten(body.Destination - transform.Position);
        float distance = math::length(toDestination);
        // A cylinder's offset (3, 7, 4) flattens to length 5 and gives (0.6, 0, 0.8). On the
        // destination, or with a NaN distance, the force is zero.
        body.Force = distance > 1.1920929e-7f ? toDestination / distance : float3(0.0f);
        body.RemainingDistance = distance;
    }
};
}  // namespace

void AgentSeekingSystem::OnCreate() {
    agents_ = QueryBuilder()
                  .WithAllRW<AgentBody>()
                  .WithAll<AgentShape, AgentLocomotion, LocalTransform>()
                  .WithNone<AgentCustomLocomotionTag>()
                  .Build(GetEntityManager());
}

void AgentSeekingSystem::OnUpdate() {
    SeekJob job;
    ScheduleParallel(job, agents_);
}

}  // namespace eng
