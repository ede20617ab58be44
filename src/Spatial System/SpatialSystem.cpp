#include "Spatial System/SpatialSystem.h"

#include <algorithm>
#include <cmath>

#include "Spatial System/SpatialComponent.h"
#include "Spatial System/SpatialObjectComponent.h"

void SpatialSystem::OnCreate() {
    auto& em = GetEntityManager();
    query = eng::QueryBuilder().WithAll<eng::LocalTransform, SpatialObjectComponent>().Build(em);
    singletonQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
    if (singletonQuery.IsEmpty()) {
        eng::Entity e = em.CreateEntity<SpatialComponent>();
        em.SetComponentData(e, SpatialComponent{});
    }
}

void SpatialSystem::OnUpdate() {
    // Every job that reads the snapshot has finished by now: schedules return complete, so the
    // arrays can be refilled in place.
    SpatialComponent& current = singletonQuery.GetSingletonRW<SpatialComponent>();
    const int32_t count = query.CalculateEntityCount();
    current.entities.Resize(count);
    current.positions.Resize(count);

    // Straight from the chunks, in query order.
    chunks.clear();
    query.ForEachChunk([&](eng::Chunk& chunk, int first) { chunks.push_back({&chunk, first, GroundBounds{}}); });
    struct Copy {
        ChunkAt* chunks;
        SpatialComponent* snapshot;
    } copy{chunks.data(), &current};
    const Copy* c = &copy;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor(int(chunks.size()), [c](int k) {
        eng::Chunk& chunk = *c->chunks[k].chunk;
        const int first = c->chunks[k].first;
        std::copy(chunk.Entities(), chunk.Entities() + chunk.count, c->snapshot->entities.begin() + first);
        const auto* locals = reinterpret_cast<const eng::LocalTransform*>(
            chunk.Column(chunk.archetype->ColumnOf(eng::ComponentType<eng::LocalTransform>::Index())));
        eng::float3* positions = c->snapshot->positions.begin() + first;
        // The grid's bounds are tallied on the way, chunk by chunk.
        GroundBounds& bounds = c->chunks[k].onGround;
        bounds = GroundBounds{};
        for (int i = 0; i < chunk.count; ++i) {
            const eng::float3 p = locals[i].Position;
            positions[i] = p;
            if (std::isfinite(p.x) && std::isfinite(p.z)) bounds.Add(p.x, p.z);
        }
    });
    // Merged in snapshot order, as one pass over it would tally them.
    GroundBounds onGround;
    for (const ChunkAt& at : chunks) onGround.Merge(at.onGround);
    current.grid.Build(current.positions, onGround);
}

void SpatialSystem::OnDestroy() {
    if (singletonQuery.IsCreated() && singletonQuery.HasSingleton())
        singletonQuery.GetSingletonRW<SpatialComponent>().Dispose();
}
