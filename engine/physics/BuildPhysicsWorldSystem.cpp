#include "engine/physics/BuildPhysicsWorldSystem.h"

#include "engine/transforms/TransformComponents.h"

namespace eng {

void BuildPhysicsWorldSystem::OnCreate() {
    bodies_ = QueryBuilder().WithAll<PhysicsCollider, LocalToWorld>().Build(GetEntityManager());
}

void BuildPhysicsWorldSystem::OnUpdate() { Rebuild(); }

void BuildPhysicsWorldSystem::Rebuild() {
    static_assert(sizeof(LocalToWorld) == sizeof(float4x4), "a chunk's world matrices are read as plain matrices");
    world_.Clear();
    runs_.clear();
    // A run per chunk at most: room for every chunk the pool holds, so a battle whose bodies spread
    // over more chunks as it goes grows neither list.
    const int chunks = GetEntityManager().GetChunkPool().BlockCount();
    if (runs_.capacity() < size_t(chunks)) {
        runs_.reserve(size_t(chunks));
        world_.ReserveBodyRuns(chunks);
    }
    bodies_.ForEachChunk([&](Chunk& chunk, int) {
        if (chunk.count == 0) return;
        const Archetype& a = *chunk.archetype;
        auto* colliders = reinterpret_cast<const PhysicsCollider*>(chunk.Column(a.ColumnOf(ComponentType<PhysicsCollider>::Index())));
        auto* worlds = reinterpret_cast<const float4x4*>(chunk.Column(a.ColumnOf(ComponentType<LocalToWorld>::Index())));
        runs_.push_back({chunk.Entities(), worlds, colliders, chunk.count});
    });
    world_.AddBodyRuns(runs_.data(), int32_t(runs_.size()));
    world_.Build();
}

}  // namespace eng
