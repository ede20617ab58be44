#include "Rotation/RotationSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/RotationComponent.h"
#include "Rotation/RotateJob.h"

void RotationSystem::OnCreate() {
    auto& em = GetEntityManager();
    NotDeadQuery = eng::QueryBuilder()
                       .WithAllRW<eng::LocalTransform>()
                       .WithAll<RotationComponent>()
                       .WithNone<DeadTag>()
                       .Build(em);
    entitiesWithParents = eng::ComponentLookup<eng::Parent>(em);
    parentTransforms = eng::ComponentLookup<eng::LocalToWorld>(em);
}

void RotationSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithParents.Update(em);
    parentTransforms.Update(em);
    RotateJob job{Time().DeltaTime, entitiesWithParents, parentTransforms};
    eng::ScheduleParallel(job, NotDeadQuery);
}
