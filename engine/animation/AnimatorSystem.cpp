#include "engine/animation/AnimatorSystem.h"

#include "engine/animation/AnimatorUpdateJob.h"
#include "engine/ecs/ChunkJob.h"

namespace eng {

namespace {

// AnimatorUpdateJob over a run of a chunk. Every animator's clip list lives in a heap block of its
// own, and waiting for each in turn was most of the update, so the lists a few entities ahead are
// asked for early.
struct UpdateAnimatorsJob {
    AnimatorUpdateJob update;

    void Execute(Chunk& chunk, int, int begin, int end) const {
        const AnimatorControl* controls = ChunkColumn<const AnimatorControl>(chunk);
        AnimatorControlState* states = ChunkColumn<AnimatorControlState>(chunk);
        AnimatorPlayback* playbacks = ChunkColumn<AnimatorPlayback>(chunk);
        BufferHeader* clips = ChunkBuffers<AnimatorClip>(chunk);
        constexpr int Ahead = 8;
        for (int i = begin; i < std::min(end, begin + Ahead); ++i) __builtin_prefetch(clips[i].data);
        for (int i = begin; i < end; ++i) {
            if (i + Ahead < end) __builtin_prefetch(clips[i + Ahead].data);
            update.Execute(controls[i], states[i], playbacks[i], DynamicBuffer<AnimatorClip>(clips + i));
        }
    }
};

}  // namespace

void AnimatorSystem::OnCreate() {
    animators_ = QueryBuilder()
                     .WithAll<AnimatorControl, AnimatorClip>()
                     .WithAllRW<AnimatorControlState, AnimatorPlayback>()
                     .Build(GetEntityManager());
}

void AnimatorSystem::OnUpdate() {
    UpdateAnimatorsJob job{{Time().DeltaTime}};
    ScheduleParallelChunks(job, animators_);
}

}  // namespace eng
