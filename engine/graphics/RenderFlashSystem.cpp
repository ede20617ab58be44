#include "engine/graphics/RenderFlashSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/ecs/ChunkJob.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

// Marks each flash whose time is over (by its place in the query, so the list comes out in query
// order whatever the workers), and stamps the ones that have just appeared. A flash not yet
// stamped is never over, so stamping in the same pass as the test changes nothing it sees.
struct ScanFlashesJob {
    const EntityManager* em;
    double now;
    uint8_t* over;
    TypeIndex parentType = ComponentType<Parent>::Index();
    TypeIndex childType = ComponentType<Child>::Index();
    TypeIndex soundType = ComponentType<Managed<AudioSource>>::Index();

    void Execute(Chunk& chunk, int first, int begin, int end) const {
        const Archetype& archetype = *chunk.archetype;
        RenderFlash* flashes = ChunkColumn<RenderFlash>(chunk);
        // Only whole effects (no parent, no children) are destroyed.
        const bool whole = !archetype.Has(parentType) && !archetype.Has(childType);
        const bool sounds = archetype.Has(soundType);
        for (int i = begin; i < end; ++i) {
            RenderFlash& flash = flashes[i];
            over[first + i] = whole && IsOver(flash, sounds, chunk.Entities()[i]);
            if (flash.BornAt < 0) flash.BornAt = now;
        }
    }
    bool IsOver(const RenderFlash& flash, bool sounds, Entity e) const {
        if (flash.BornAt < 0 || flash.IsVisible(now)) return false;
        if (sounds) {
            const AudioSource* source = em->GetComponentObject<AudioSource>(e);
            if (source && source->Clip() && !source->Loop() && now - flash.BornAt < double(source->Clip()->Length()))
                return false;
        }
        return true;
    }
};

}  // namespace

void RenderFlashSystem::OnCreate() { flashes_ = QueryBuilder().WithAllRW<RenderFlash>().Build(GetEntityManager()); }

void RenderFlashSystem::OnUpdate() {
    // A flash that will never be drawn again is done with: destroyed, so that a long battle does
    // not keep every muzzle flash and impact it ever showed. Only whole effects (no parent, no
    // children); their own stamp is from an earlier update, so each is seen for its full time.
    // An effect that also sounds (an impact, a blast) stays until its clip has played too, in
    // world time, since destroying it would cut its sound off.
    EntityManager& em = GetEntityManager();
    over_.resize(size_t(flashes_.CalculateEntityCount()));
    ScanFlashesJob scan{&em, Time().ElapsedTime, over_.data()};
    ScheduleParallelChunks(scan, flashes_);

    expired_.clear();
    flashes_.ForEachChunk([&](Chunk& chunk, int first) {
        for (int i = 0; i < chunk.count; ++i)
            if (over_[size_t(first + i)]) expired_.push_back(chunk.Entities()[i]);
    });
    if (!expired_.empty()) em.DestroyEntity(expired_);
}

}  // namespace eng
