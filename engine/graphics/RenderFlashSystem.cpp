#include "engine/graphics/RenderFlashSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {
struct StampFlashesJob {
    double time;
    void Execute(RenderFlash& flash) const {
        if (flash.BornAt < 0) flash.BornAt = time;
    }
};
}  // namespace

void RenderFlashSystem::OnCreate() { flashes_ = QueryBuilder().WithAllRW<RenderFlash>().Build(GetEntityManager()); }

void RenderFlashSystem::OnUpdate() {
    const double now = Time().ElapsedTime;
    // A flash that will never be drawn again is done with: destroyed, so that a long battle does
    // not keep every muzzle flash and impact it ever showed. Only whole effects (no parent, no
    // children); their own stamp is from an earlier update, so each is seen for its full time.
    // An effect that also sounds (an impact, a blast) stays until its clip has played too, in
    // world time, since destroying it would cut its sound off.
    expired_.clear();
    EntityManager& em = GetEntityManager();
    const TypeIndex flashType = ComponentType<RenderFlash>::Index();
    const TypeIndex parentType = ComponentType<Parent>::Index();
    const TypeIndex childType = ComponentType<Child>::Index();
    const TypeIndex soundType = ComponentType<Managed<AudioSource>>::Index();
    flashes_.ForEachChunk([&](Chunk& chunk, int) {
        const Archetype& archetype = *chunk.archetype;
        if (archetype.Has(parentType) || archetype.Has(childType)) return;
        const bool sounds = archetype.Has(soundType);
        const auto* flashes = reinterpret_cast<const RenderFlash*>(chunk.Column(archetype.ColumnOf(flashType)));
        for (int i = 0; i < chunk.count; ++i) {
            if (flashes[i].BornAt < 0 || flashes[i].IsVisible(now)) continue;
            const Entity e = chunk.Entities()[i];
            if (sounds) {
                const AudioSource* source = em.GetComponentObject<AudioSource>(e);
                if (source && source->Clip() && !source->Loop() && now - flashes[i].BornAt < double(source->Clip()->Length()))
                    continue;
            }
            expired_.push_back(e);
        }
    });
    if (!expired_.empty()) em.DestroyEntity(expired_);

    StampFlashesJob job{now};
    ScheduleParallel(job, flashes_);
}

}  // namespace eng
