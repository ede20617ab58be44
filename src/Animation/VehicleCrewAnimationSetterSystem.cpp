#include "Animation/VehicleCrewAnimationSetterSystem.h"

#include "Animation/SetVehicleCrewDyingAnimJob.h"
#include "Animation/VehicleCrewAnimationTag.h"

void VehicleCrewAnimationSetterSystem::OnCreate() {
    auto& em = GetEntityManager();
    crewQuery_ = eng::QueryBuilder()
                     .WithAllRW<eng::AnimatorControl, eng::AnimatorControlState>()
                     .WithAll<VehicleCrewAnimationTag>()
                     .Build(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    entitiesWithParents = eng::ComponentLookup<eng::Parent>(em);
}

void VehicleCrewAnimationSetterSystem::OnUpdate() {
    auto& em = GetEntityManager();
    deadEntities.Update(em);
    entitiesWithParents.Update(em);
    SetVehicleCrewDyingAnimJob job{deadEntities, entitiesWithParents};
    eng::ScheduleParallel(job, crewQuery_);
}
