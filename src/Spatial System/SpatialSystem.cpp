#include "Spatial System/SpatialSystem.h"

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

SnapshotArray<eng::float3> SpatialSystem::ExtractPositions(const std::vector<eng::LocalTransform>& transforms) {
    auto positions = SnapshotArray<eng::float3>::Allocate(int32_t(transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i) positions[int32_t(i)] = transforms[i].Position;
    return positions;
}

void SpatialSystem::OnUpdate() {
    // Straight from the chunks, in query order, into the new snapshot and the kept transform list.
    auto entities = SnapshotArray<eng::Entity>::Allocate(query.CalculateEntityCount());
    transforms.clear();
    const eng::TypeIndex localType = eng::ComponentType<eng::LocalTransform>::Index();
    query.ForEachChunk([&](eng::Chunk& chunk, int first) {
        std::copy(chunk.Entities(), chunk.Entities() + chunk.count, entities.begin() + first);
        const auto* locals = reinterpret_cast<const eng::LocalTransform*>(chunk.Column(chunk.archetype->ColumnOf(localType)));
        transforms.insert(transforms.end(), locals, locals + chunk.count);
    });
    SnapshotArray<eng::float3> positions = ExtractPositions(transforms);

    // Every job that reads the snapshot has finished by now: schedules return complete.
    SpatialComponent& current = singletonQuery.GetSingletonRW<SpatialComponent>();
    current.Dispose();
    current = SpatialComponent(entities, positions);
    current.grid.Build(current.positions);
}

void SpatialSystem::OnDestroy() {
    if (singletonQuery.IsCreated() && singletonQuery.HasSingleton())
        singletonQuery.GetSingletonRW<SpatialComponent>().Dispose();
}
