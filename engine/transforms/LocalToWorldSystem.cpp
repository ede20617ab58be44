#include "engine/transforms/LocalToWorldSystem.h"

namespace eng {

namespace {

struct RootJob {
    void Execute(const LocalTransform& local, LocalToWorld& world) { world.Value = local.ToMatrix(); }
};

struct ChildrenJob {
    ComponentLookup<LocalTransform> locals;
    ComponentLookup<LocalToWorld> worlds;
    BufferLookup<Child> children;

    void Visit(const float4x4& parentWorld, DynamicBuffer<Child> kids) const {
        for (const Child& c : kids) {
            LocalToWorld* world = nullptr;
            if (!worlds.HasComponent(c.Value)) continue;
            world = &worlds[c.Value];
            LocalTransform local;
            if (locals.TryGetComponent(c.Value, local)) world->Value = parentWorld * local.ToMatrix();
            DynamicBuffer<Child> grandChildren;
            if (children.TryGetBuffer(c.Value, grandChildren)) Visit(world->Value, grandChildren);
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
    ChildrenJob children{ComponentLookup<LocalTransform>(em), ComponentLookup<LocalToWorld>(em), BufferLookup<Child>(em)};
    ScheduleParallel(children, rootsWithChildren_);
}

}  // namespace eng
