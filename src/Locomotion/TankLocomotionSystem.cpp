/*
 * Runs TankLocomotionJob in parallel over the entities that have all four components it takes. An
 * agent without a shape is not matched and so is not driven here.
 */
#include "Locomotion/TankLocomotionSystem.h"

#include "Locomotion/TankLocomotion.h"
#include "Locomotion/TankLocomotionJob.h"
#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentShape.h"
#include "engine/transforms/TransformComponents.h"

void TankLocomotionSystem::OnCreate() {
    query = eng::QueryBuilder()
                .WithAll<TankLocomotion, eng::AgentShape>()
                .WithAllRW<eng::LocalTransform, eng::AgentBody>()
                .Build(GetEntityManager());
}

void TankLocomotionSystem::OnUpdate() {
    if (query.IsEmpty()) return;
    // Inside the fixed step this is the fixed step.
    TankLocomotionJob job{Time().DeltaTime};
    // Each call writes only its own entity's transform and body.
    eng::ScheduleParallel(job, query);
}
