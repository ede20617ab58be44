#include "Animation/AnimationSetterSystem.h"

#include "Animation/InfantryAnimatorTag.h"
#include "Animation/SetDyingAnimJob.h"
#include "Animation/SetFiringAnimJob.h"
#include "Animation/SetMovingAnimJob.h"
#include "Animation/SetReloadingAnimJob.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "engine/ecs/ChunkJob.h"

namespace {
// The four setters in one pass: each reads and writes only its own entity's animator (firing
// also asks whether the target exists and lives, which no setter changes), so running them one
// after the other per entity gives what running each over all entities in turn gives. Which
// setters apply is a matter of the chunk's archetype, as the setters' own queries had it.
struct SetInfantryAnimsJob {
    SetMovingAnimJob moving;
    SetFiringAnimJob firing;
    SetReloadingAnimJob reloading;
    SetDyingAnimJob dying;

    void Execute(eng::Chunk& chunk, int, int begin, int end) const {
        auto* controls = eng::ChunkColumn<eng::AnimatorControl>(chunk);
        auto* states = eng::ChunkColumn<eng::AnimatorControlState>(chunk);
        if (chunk.archetype->Has(eng::ComponentType<DeadTag>::Index())) {
            for (int i = begin; i < end; ++i) dying.Execute(controls[i], states[i]);
            return;
        }
        const auto* movements = eng::ChunkColumn<const TargetMovementComponent>(chunk);
        if (!movements) return;
        const auto* weapons = eng::ChunkColumn<const WeaponComponent>(chunk);
        for (int i = begin; i < end; ++i) {
            moving.Execute(controls[i], states[i], movements[i]);
            if (!weapons) continue;
            firing.Execute(controls[i], states[i], weapons[i], movements[i]);
            // A stopped unit with an empty magazine ends on reloading.
            reloading.Execute(controls[i], states[i], weapons[i], movements[i]);
        }
    }
};
}  // namespace

void AnimationSetterSystem::OnCreate() {
    auto& em = GetEntityManager();
    InfantryQuery = eng::QueryBuilder()
                        .WithAllRW<eng::AnimatorControl, eng::AnimatorControlState>()
                        .WithAll<InfantryAnimatorTag>()
                        .Build(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalToWorld>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
}

void AnimationSetterSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithPositions.Update(em);
    deadEntities.Update(em);
    SetInfantryAnimsJob job{{}, {entitiesWithPositions, deadEntities}, {}, {}};
    eng::ScheduleParallelChunks(job, InfantryQuery);
}
