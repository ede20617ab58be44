#include "engine/animation/AnimatorSystem.h"

#include "engine/animation/AnimatorUpdateJob.h"

namespace eng {

void AnimatorSystem::OnCreate() {
    animators_ = QueryBuilder()
                     .WithAll<AnimatorControl, AnimatorClip>()
                     .WithAllRW<AnimatorControlState, AnimatorPlayback>()
                     .Build(GetEntityManager());
}

void AnimatorSystem::OnUpdate() {
    AnimatorUpdateJob job{Time().DeltaTime};
    ScheduleParallel(job, animators_);
}

}  // namespace eng
