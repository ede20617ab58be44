#include "Rotation/RotationSystem.h"

#include <algorithm>

#include "Combat/DeadTag.h"
#include "Combat/RotationComponent.h"
#include "Rotation/RotateJob.h"
#include "engine/ecs/ChunkJob.h"

namespace {
// Whether an entity has a parent is a matter of its archetype: tested once a chunk, so no entity
// looks its own link up. A child reads its parent's world matrix, which lies anywhere: the
// parent's record is asked for two steps ahead, then read to ask for the matrix one step ahead,
// so the misses overlap.
struct TurnJob {
    RotateJob turn;
    const eng::EntityManager* em;
    eng::TypeIndex worldType = eng::ComponentType<eng::LocalToWorld>::Index();

    void Execute(eng::Chunk& chunk, int, int begin, int end) const {
        auto* transforms = eng::ChunkColumn<eng::LocalTransform>(chunk);
        const auto* rotations = eng::ChunkColumn<const RotationComponent>(chunk);
        RotateJob::Step step;
        if (const auto* parents = eng::ChunkColumn<const eng::Parent>(chunk)) {
            constexpr int Ahead = 8;
            for (int i = begin; i < std::min(end, begin + 2 * Ahead); ++i) em->PrefetchInfo(parents[i].Value);
            for (int i = begin; i < end; ++i) {
                if (i + Ahead < end) {
                    if (const void* world = em->RawPtr(parents[i + Ahead].Value, worldType)) __builtin_prefetch(world);
                    if (i + 2 * Ahead < end) em->PrefetchInfo(parents[i + 2 * Ahead].Value);
                }
                turn.TurnChild(transforms[i], rotations[i], parents[i], step);
            }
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
    TurnJob job{{Time().DeltaTime, entitiesWithParents, parentTransforms}, &em};
    eng::ScheduleParallelChunks(job, NotDeadQuery);
}
