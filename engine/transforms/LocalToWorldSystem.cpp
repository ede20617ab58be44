#include "engine/transforms/LocalToWorldSystem.h"

namespace eng {

namespace {

struct RootJob {
    void Execute(const LocalTransform& local, LocalToWorld& world) { world.Value = local.ToMatrix(); }
};

// Each child is looked up once, and its three columns found from its archetype.
struct ChildrenJob {
    const EntityManager* em;
    TypeIndex localType = ComponentType<LocalTransform>::Index();
    TypeIndex worldType = ComponentType<LocalToWorld>::Index();
    TypeIndex childType = ComponentType<Child>::Index();

    void Visit(const float4x4& parentWorld, DynamicBuffer<Child> kids) const {
        for (const Child& c : kids) {
            const EntityManager::EntityInfo* info = em->Info(c.Value);
            if (!info) continue;
            const Archetype& a = *info->archetype;
            const int worldColumn = a.ColumnOf(worldType);
            if (worldColumn < 0) continue;
            LocalToWorld* world = reinterpret_cast<LocalToWorld*>(info->chunk->Column(worldColumn)) + info->index;
            if (const int localColumn = a.ColumnOf(localType); localColumn >= 0) {
                const LocalTransform& local =
                    reinterpret_cast<const LocalTransform*>(info->chunk->Column(localColumn))[info->index];
                world->Value = parentWorld * local.ToMatrix();
            }
            if (const int childColumn = a.ColumnOf(childType); childColumn >= 0)
                Visit(world->Value,
                      DynamicBuffer<Child>(reinterpret_cast<BufferHeader*>(info->chunk->Column(childColumn)) + info->index));
        }
    }
    void Execute(const LocalToWorld& world, DynamicBuffer<Child> kids) const { Visit(world.Value, kids); }
};

}  // namespace

void LocalToWorldSystem::OnCreate() {
    EntityManager& em = GetEntityManager();
    roots_ = QueryBuilder().WithAll<LocalTransform, LocalToWorld>().WithNone<Parent>().Build(em);
    rootsWithChildren_ = QueryBuilder().WithAll<LocalToWorld, Child>().WithNone<Parent>().Build(em);
}

void LocalToWorldSystem::OnUpdate() {
    EntityManager& em = GetEntityManager();
    RootJob roots;
    ScheduleParallel(roots, roots_);
    ChildrenJob children{&em};
    ScheduleParallel(children, rootsWithChildren_);
}

}  // namespace eng
