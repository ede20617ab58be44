#include "Rotation/RotationSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/RotationComponent.h"
#include "Rotation/RotateJob.h"
#include "engine/ecs/ChunkJob.h"

namespace {
// Whether an entity has a parent is a matter of its archetype: tested once a chunk, so no entity
// looks its own link up.
struct TurnJob {
    RotateJob turn;
    void Execute(eng::Chunk& chunk, int, int begin, int end) const {
        auto* transforms = eng::ChunkColumn<eng::LocalTransform>(chunk);
        const auto* rotations = eng::ChunkColumn<const RotationComponent>(chunk);
        RotateJob::Step step;
        if (const auto* parents = eng::ChunkColumn<const eng::Parent>(chunk)) {
            for (int i = begin; i < end; ++i) turn.TurnChild(transforms[i], rotations[i], parents[i], step);
        } else {
            for (int i = begin; i < end; ++i) turn.TurnRoot(transforms[i], rotations[i], step);
        }
    }
};
}  // namespace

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
    TurnJob job{{Time().DeltaTime, entitiesWithParents, parentTransforms}};
    eng::ScheduleParallelChunks(job, NotDeadQuery);
}
