#include "Animation/VehicleCrewAnimationSetterSystem.h"

#include <algorithm>

#include "Animation/SetVehicleCrewDyingAnimJob.h"
#include "Animation/VehicleCrewAnimationTag.h"
#include "engine/ecs/ChunkJob.h"

namespace {
// A figure without a parent is never asked for, so the query holds only linked figures and the
// link comes from the chunk. Figures of one vehicle sit side by side and share the answer of the
// walk up from their parent, so it is taken once for a run of them. A figure already on its dying
// clip is left out before the walk: setting it dying again would change nothing, and the walk is
// the cost (a cold entity record at every link).
struct SetCrewDyingAnimsJob {
    SetVehicleCrewDyingAnimJob walk;
    const eng::EntityManager* em;

    void Execute(eng::Chunk& chunk, int, int begin, int end) const {
        auto* controls = eng::ChunkColumn<eng::AnimatorControl>(chunk);
        auto* states = eng::ChunkColumn<eng::AnimatorControlState>(chunk);
        const auto* parents = eng::ChunkColumn<const eng::Parent>(chunk);
        constexpr int dying = int(VehicleCrewAnimationState::Dying);
        eng::Entity walked = eng::Entity::Null();
        bool walkedAny = false, dead = false;
        // The parents' records lie scattered: asked for a few figures ahead, their misses overlap.
        constexpr int Ahead = 8;
        for (int i = begin; i < std::min(end, begin + Ahead); ++i) em->PrefetchInfo(parents[i].Value);
        for (int i = begin; i < end; ++i) {
            if (i + Ahead < end) em->PrefetchInfo(parents[i + Ahead].Value);
            if (eng::Animator::IsSameClip(controls[i], dying)) continue;
            if (!walkedAny || !(parents[i].Value == walked)) {
                walked = parents[i].Value;
                walkedAny = true;
                dead = walk.AncestorDead(walked);
            }
            if (dead) walk.SetDying(controls[i], states[i]);
        }
    }
};
}  // namespace

void VehicleCrewAnimationSetterSystem::OnCreate() {
    auto& em = GetEntityManager();
    crewQuery_ = eng::QueryBuilder()
                     .WithAllRW<eng::AnimatorControl, eng::AnimatorControlState>()
                     .WithAll<VehicleCrewAnimationTag, eng::Parent>()
                     .Build(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    entitiesWithParents = eng::ComponentLookup<eng::Parent>(em);
}

void VehicleCrewAnimationSetterSystem::OnUpdate() {
    auto& em = GetEntityManager();
    deadEntities.Update(em);
    entitiesWithParents.Update(em);
    SetCrewDyingAnimsJob job{{deadEntities, entitiesWithParents}, &em};
    eng::ScheduleParallelChunks(job, crewQuery_);
}
