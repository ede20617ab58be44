#include "Spatial System/SpatialSystem.h"

#include <algorithm>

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
    query.ForEachChunk([&](eng::Chunk& chunk, int first) { chunks.push_back({&chunk, first}); });
    struct Copy {
        const ChunkAt* chunks;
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
        for (int i = 0; i < chunk.count; ++i) positions[i] = locals[i].Position;
    });
    current.grid.Build(current.positions);
}

void SpatialSystem::OnDestroy() {
    if (singletonQuery.IsCreated() && singletonQuery.HasSingleton())
        singletonQuery.GetSingletonRW<SpatialComponent>().Dispose();
}
