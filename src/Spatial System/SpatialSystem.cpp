#include "Spatial System/SpatialSystem.h"

#include <algorithm>
#include <cmath>

#include "Combat/DeadTag.h"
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
    // The grid takes the shape of the last update's bounds, so that the copy works out each
    // entry's cell on the way and the cells need no pass of their own.
    SpatialGrid& grid = current.grid;
    const bool shaped = hasLastBounds && grid.IsShaped();
    if (shaped) grid.Reshape(lastBounds);

    // Straight from the chunks, in query order.
    chunks.clear();
    query.ForEachChunk([&](eng::Chunk& chunk, int first) { chunks.push_back({&chunk, first, GroundBounds{}}); });
    struct Copy {
        ChunkAt* chunks;
        SpatialComponent* snapshot;
        int32_t* cells;
        bool shaped;
    } copy{chunks.data(), &current, grid.Cells(count), shaped};
    const Copy* c = &copy;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor(int(chunks.size()), [c](int k) {
        eng::Chunk& chunk = *c->chunks[k].chunk;
        const int first = c->chunks[k].first;
        std::copy(chunk.Entities(), chunk.Entities() + chunk.count, c->snapshot->entities.begin() + first);
        const auto* locals = reinterpret_cast<const eng::LocalTransform*>(
            chunk.Column(chunk.archetype->ColumnOf(eng::ComponentType<eng::LocalTransform>::Index())));
        eng::float3* positions = c->snapshot->positions.begin() + first;
        int32_t* cells = c->cells + first;
        const SpatialGrid& grid = c->snapshot->grid;
        // The grid's bounds are tallied on the way, chunk by chunk. It lists the living only:
        // every search of it is for a living enemy.
        GroundBounds& bounds = c->chunks[k].onGround;
        bounds = GroundBounds{};
        const bool listed = !chunk.archetype->Has(eng::ComponentType<DeadTag>::Index());
        for (int i = 0; i < chunk.count; ++i) {
            const eng::float3 p = locals[i].Position;
            positions[i] = p;
            if (!listed) {
                cells[i] = SpatialGrid::LeftOut;
                continue;
            }
            if (std::isfinite(p.x) && std::isfinite(p.z)) bounds.Add(p.x, p.z);
            cells[i] = c->shaped ? grid.CellOf(p) : 0;
        }
    });
    // Merged in snapshot order, as one pass over it would tally them.
    GroundBounds onGround;
    for (const ChunkAt& at : chunks) onGround.Merge(at.onGround);
    if (!shaped) {
        // The first update: shaped by its own bounds, then a pass for the cells.
        grid.Reshape(onGround);
        struct Shape {
            SpatialComponent* snapshot;
            int32_t* cells;
        } shape{&current, grid.Cells(count)};
        const Shape* s = &shape;
        eng::JobSystem::ParallelFor(int(chunks.size()), [c, s](int k) {
            const int first = c->chunks[k].first;
            const int end = first + c->chunks[k].chunk->count;
            for (int i = first; i < end; ++i)
                if (s->cells[i] != SpatialGrid::LeftOut) s->cells[i] = s->snapshot->grid.CellOf(s->snapshot->positions[i]);
        });
    }
    grid.Sort();
    lastBounds = onGround;
    hasLastBounds = true;
}

void SpatialSystem::OnDestroy() {
    if (singletonQuery.IsCreated() && singletonQuery.HasSingleton())
        singletonQuery.GetSingletonRW<SpatialComponent>().Dispose();
}
