#include "engine/physics/BuildPhysicsWorldSystem.h"

#include "engine/transforms/TransformComponents.h"

namespace eng {

void BuildPhysicsWorldSystem::OnCreate() {
    bodies_ = QueryBuilder().WithAll<PhysicsCollider, LocalToWorld>().Build(GetEntityManager());
}

void BuildPhysicsWorldSystem::OnUpdate() { Rebuild(); }

void BuildPhysicsWorldSystem::Rebuild() {
    world_.Clear();
    sources_.clear();
    bodies_.ForEachChunk([&](Chunk& chunk, int) {
        const Archetype& a = *chunk.archetype;
        auto* colliders = reinterpret_cast<const PhysicsCollider*>(chunk.Column(a.ColumnOf(ComponentType<PhysicsCollider>::Index())));
        auto* worlds = reinterpret_cast<const LocalToWorld*>(chunk.Column(a.ColumnOf(ComponentType<LocalToWorld>::Index())));
        for (int i = 0; i < chunk.count; ++i) sources_.push_back({chunk.Entities()[i], &worlds[i].Value, &colliders[i]});
    });
    world_.AddBodies(sources_.data(), int32_t(sources_.size()));
    world_.Build();
}

}  // namespace eng
