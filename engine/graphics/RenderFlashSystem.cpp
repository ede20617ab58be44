#include "engine/graphics/RenderFlashSystem.h"

#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/ecs/ChunkJob.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

namespace {

// Marks each flash whose time is over (by its place in the query, so the list comes out in query
// order whatever the workers), and stamps the ones that have just appeared. A flash not yet
// stamped is never over, so stamping in the same pass as the test changes nothing it sees.
// A sounding flash's clip length is read from its sound source when it is stamped (the source
// was copied with the instance moments ago, so it is still in cache), rather than looked up
// again every frame until the clip ends. Sound sources are only read, and nothing changes them
// while the scan runs.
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
        const Entity* entities = chunk.Entities();
        // Only whole effects (no parent, no children) are destroyed.
        const bool whole = !archetype.Has(parentType) && !archetype.Has(childType);
        const bool sounds = archetype.Has(soundType);
        const double time = now;
        for (int i = begin; i < end; ++i) {
            RenderFlash& flash = flashes[i];
            bool isOver = false;
            if (flash.BornAt < 0) {
                flash.BornAt = time;
                if (sounds) flash.SoundSeconds = SoundSeconds(entities[i]);
            } else if (whole && !flash.IsVisible(time)) {
                if (sounds && !flash.SoundRead()) flash.SoundSeconds = SoundSeconds(entities[i]);
                isOver = !sounds || !flash.IsSounding(time);
            }
            over[first + i] = isOver;
        }
    }
    // A looping clip, or none, never holds the flash back.
    float SoundSeconds(Entity e) const {
        const AudioSource* source = em->GetComponentObject<AudioSource>(e);
        if (!source || !source->Clip() || source->Loop()) return -std::numeric_limits<float>::infinity();
        return source->Clip()->Length();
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
