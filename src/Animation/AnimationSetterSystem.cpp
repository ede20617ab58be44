#include "Animation/AnimationSetterSystem.h"

#include "Animation/InfantryAnimatorTag.h"
#include "Animation/SetDyingAnimJob.h"
#include "Animation/SetFiringAnimJob.h"
#include "Animation/SetMovingAnimJob.h"
#include "Animation/SetReloadingAnimJob.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"

void AnimationSetterSystem::OnCreate() {
    auto& em = GetEntityManager();
    MovingAnimQuery = eng::QueryBuilder()
                          .WithAllRW<eng::AnimatorControl, eng::AnimatorControlState>()
                          .WithAll<TargetMovementComponent, InfantryAnimatorTag>()
                          .WithNone<DeadTag>()
                          .Build(em);
    FiringAnimQuery = eng::QueryBuilder()
                          .WithAllRW<eng::AnimatorControl, eng::AnimatorControlState>()
                          .WithAll<WeaponComponent, TargetMovementComponent, InfantryAnimatorTag>()
                          .WithNone<DeadTag>()
                          .Build(em);
    DyingAnimQuery = eng::QueryBuilder()
                         .WithAllRW<eng::AnimatorControl, eng::AnimatorControlState>()
                         .WithAll<DeadTag, InfantryAnimatorTag>()
                         .Build(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalToWorld>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
}

void AnimationSetterSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithPositions.Update(em);
    deadEntities.Update(em);

    SetMovingAnimJob moving;
    eng::ScheduleParallel(moving, MovingAnimQuery);
    SetFiringAnimJob firing{entitiesWithPositions, deadEntities};
    eng::ScheduleParallel(firing, FiringAnimQuery);
    // The firing query again: a stopped unit with an empty magazine ends on reloading.
    SetReloadingAnimJob reloading;
    eng::ScheduleParallel(reloading, FiringAnimQuery);
    SetDyingAnimJob dying;
    eng::ScheduleParallel(dying, DyingAnimQuery);
}
