#include "engine/graphics/RenderFlashSystem.h"

#include "engine/graphics/RenderFlash.h"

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
    StampFlashesJob job{Time().ElapsedTime};
    ScheduleParallel(job, flashes_);
}

}  // namespace eng
