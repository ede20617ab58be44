/*
 * Schedules TankSteeringJob over the tanks' agents, refreshing the force and remaining distance
 * that TankLocomotionJob drives by. The transform is only read here; moving is left to that job.
 */
#include "Locomotion/TankSeekingSystem.h"

#include "Locomotion/TankLocomotion.h"
#include "Locomotion/TankSteeringJob.h"
#include "engine/navigation/AgentBody.h"
#include "engine/transforms/TransformComponents.h"

void TankSeekingSystem::OnCreate() {
    query = eng::QueryBuilder()
                .WithAll<TankLocomotion, eng::LocalTransform>()
                .WithAllRW<eng::AgentBody>()
                .Build(GetEntityManager());
}

void TankSeekingSystem::OnUpdate() {
    if (query.IsEmpty()) return;
    TankSteeringJob job;
    eng::ScheduleParallel(job, query);
}
