#include "engine/audio/AudioSourceStartSystem.h"

#include <algorithm>


#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceOneShot.h"
#include "engine/audio/AudioSourceStartedTag.h"
#include "engine/ecs/ChunkJob.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

void AudioSourceStartSystem::OnCreate() {
    newSources_ = QueryBuilder().WithAll<Managed<AudioSource>>().WithNone<AudioSourceStartedTag>().Build(GetEntityManager());
    oneShots_ = QueryBuilder().WithAll<AudioSourceOneShot, AudioSourceStartedTag>().Build(GetEntityManager());
}

void AudioSourceStartSystem::OnUpdate() {
    EntityManager& em = GetEntityManager();
    const double now = Time().ElapsedTime;
    // One-shot sounds whose clip has played are done with.
    finished_.clear();
    // Room for every one-shot to end at once, taken in doubles as their number climbs rather than
    // whenever more end in one update than ever before; at first for twice the world's entities,
    // as a battle's sounds can come to outnumber everything it started with.
    if (const size_t playing = size_t(oneShots_.CalculateEntityCount()); finished_.capacity() < playing)
        finished_.reserve(std::max(2 * playing, 2 * size_t(em.EntityCount())));
    const TypeIndex oneShot = ComponentType<AudioSourceOneShot>::Index();
    oneShots_.ForEachChunk([&](Chunk& chunk, int) {
        const auto* ends = reinterpret_cast<const AudioSourceOneShot*>(chunk.Column(chunk.archetype->ColumnOf(oneShot)));
        for (int i = 0; i < chunk.count; ++i)
            if (ends[i].EndsAt >= 0 && now >= ends[i].EndsAt) finished_.push_back(chunk.Entities()[i]);
    });
    // Their records and sources are asked for together first: the destroys, one after another,
    // would each wait on them in turn.
    for (Entity e : finished_)
        if (const AudioSource* source = em.GetComponentObject<AudioSource>(e)) __builtin_prefetch(source);
    if (!finished_.empty()) em.DestroyEntity(finished_);

    if (newSources_.IsEmpty()) return;
    // The sources are found first, all in one tight loop, so that their cold companion slots are
    // fetched together rather than one after another between the plays; then the objects
    // themselves are asked for.
    sources_.clear();
    // Room for twice as many as start now, taken as their number climbs, not at each new high.
    if (const size_t starting = size_t(newSources_.CalculateEntityCount()); sources_.capacity() < starting)
        sources_.reserve(2 * starting);
    newSources_.ForEachChunk([&](Chunk& chunk, int) {
        for (int i = 0; i < chunk.count; ++i) sources_.push_back(em.GetComponentObject<AudioSource>(chunk.Entities()[i]));
    });
    for (const AudioSource* source : sources_)
        if (source) {
            __builtin_prefetch(source);
            __builtin_prefetch(reinterpret_cast<const char*>(source) + 64);
        }
    // In query order, so sounds start in the same order with any number of workers.
    size_t next = 0;
    newSources_.ForEachChunk([&](Chunk& chunk, int) {
        const LocalToWorld* worlds = ChunkColumn<const LocalToWorld>(chunk);
        const LocalTransform* locals = ChunkColumn<const LocalTransform>(chunk);
        AudioSourceOneShot* ends = ChunkColumn<AudioSourceOneShot>(chunk);
        for (int i = 0; i < chunk.count; ++i) {
            AudioSource* source = sources_[next++];
            const bool plays = source && source->playOnAwake && source->Clip();
            if (plays) {
                // A shot or a death sounds from where it happens; the transform update has just run.
                if (worlds) source->SetPosition(worlds[i].Position());
                else if (locals) source->SetPosition(locals[i].Position);
                source->Play();
            }
            // A looping one-shot never ends by itself; one with nothing to play ends at once.
            if (ends && !(plays && source->Loop()))
                ends[i].EndsAt = now + (plays ? double(source->Clip()->Length()) : 0.0);
        }
    });
    em.AddComponent<AudioSourceStartedTag>(newSources_);
}

}  // namespace eng
