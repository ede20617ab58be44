#include "engine/graphics/RenderFlashSystem.h"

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
    expired_.clear();
    const TypeIndex flashType = ComponentType<RenderFlash>::Index();
    const TypeIndex parentType = ComponentType<Parent>::Index();
    const TypeIndex childType = ComponentType<Child>::Index();
    flashes_.ForEachChunk([&](Chunk& chunk, int) {
        const Archetype& archetype = *chunk.archetype;
        if (archetype.Has(parentType) || archetype.Has(childType)) return;
        const auto* flashes = reinterpret_cast<const RenderFlash*>(chunk.Column(archetype.ColumnOf(flashType)));
        for (int i = 0; i < chunk.count; ++i)
            if (flashes[i].BornAt >= 0 && !flashes[i].IsVisible(now)) expired_.push_back(chunk.Entities()[i]);
    });
    if (!expired_.empty()) GetEntityManager().DestroyEntity(expired_);

    StampFlashesJob job{now};
    ScheduleParallel(job, flashes_);
}

}  // namespace eng
