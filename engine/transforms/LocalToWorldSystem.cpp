#include "engine/transforms/LocalToWorldSystem.h"

#include "engine/ecs/ChunkJob.h"

namespace eng {

namespace {

struct RootJob {
    void Execute(const LocalTransform& local, LocalToWorld& world) { world.Value = local.ToMatrix(); }
};

// Below the first level: each child found from its parent's Child buffer, its three columns
// from its archetype.
struct DescendantsVisitor {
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
};

// The roots' own children, read in their chunks' order rather than found one by one from the
// roots' Child buffers (most children are leaves, and chunk order keeps their columns in cache).
// A child counts only when its parent is a root the walk from the roots would start at: no
// Parent, a Child buffer, a world matrix, no template tag. The parent system keeps each such
// root's Child buffer listing exactly the children that name it. Deeper levels are walked from
// here as before, so every matrix is the same product of the same values.
struct RootsChildrenJob {
    DescendantsVisitor visitor;
    TypeIndex parentType = ComponentType<Parent>::Index();

    const float4x4* RootWorld(Entity parent) const {
        const EntityManager::EntityInfo* info = visitor.em->Info(parent);
        if (!info) return nullptr;
        const Archetype& a = *info->archetype;
        if (a.IsPrefab() || a.Has(parentType) || !a.Has(visitor.childType)) return nullptr;
        const int worldColumn = a.ColumnOf(visitor.worldType);
        if (worldColumn < 0) return nullptr;
        return &(reinterpret_cast<const LocalToWorld*>(info->chunk->Column(worldColumn)) + info->index)->Value;
    }

    void Execute(Chunk& chunk, int, int begin, int end) const {
        const Parent* parents = ChunkColumn<const Parent>(chunk);
        LocalToWorld* worlds = ChunkColumn<LocalToWorld>(chunk);
        const LocalTransform* locals = ChunkColumn<const LocalTransform>(chunk);
        BufferHeader* kids = ChunkBuffers<Child>(chunk);
        // Siblings sit side by side, so the last parent's answer is usually the next one's too.
        Entity lastParent = Entity::Null();
        const float4x4* parentWorld = nullptr;
        // A child's own Child buffer is a heap block of its own: asked for a few children ahead.
        constexpr int Ahead = 8;
        if (kids)
            for (int i = begin; i < std::min(end, begin + Ahead); ++i) __builtin_prefetch(kids[i].data);
        for (int i = begin; i < end; ++i) {
            if (kids && i + Ahead < end) __builtin_prefetch(kids[i + Ahead].data);
            if (!(parents[i].Value == lastParent)) {
                lastParent = parents[i].Value;
                parentWorld = RootWorld(lastParent);
            }
            if (!parentWorld) continue;
            if (locals) worlds[i].Value = *parentWorld * locals[i].ToMatrix();
            if (kids) visitor.Visit(worlds[i].Value, DynamicBuffer<Child>(kids + i));
        }
    }
};

}  // namespace

void LocalToWorldSystem::OnCreate() {
    EntityManager& em = GetEntityManager();
    roots_ = QueryBuilder().WithAll<LocalTransform, LocalToWorld>().WithNone<Parent>().Build(em);
    children_ = QueryBuilder().WithAll<Parent, LocalToWorld>().Build(em);
}

void LocalToWorldSystem::OnUpdate() {
    RootJob roots;
    ScheduleParallel(roots, roots_);
    RootsChildrenJob children{{&GetEntityManager()}};
    ScheduleParallelChunks(children, children_);
}

void LocalToWorldSystem::UpdateFromRoots(EntityManager& em) {
    EntityQuery roots = QueryBuilder().WithAll<LocalTransform, LocalToWorld>().WithNone<Parent>().Build(em);
    EntityQuery rootsWithChildren = QueryBuilder().WithAll<LocalToWorld, Child>().WithNone<Parent>().Build(em);
    RootJob rootJob;
    Run(rootJob, roots);
    const DescendantsVisitor visitor{&em};
    rootsWithChildren.ForEachChunk([&](Chunk& chunk, int) {
        const LocalToWorld* worlds = ChunkColumn<const LocalToWorld>(chunk);
        BufferHeader* kids = ChunkBuffers<Child>(chunk);
        for (int i = 0; i < chunk.count; ++i) visitor.Visit(worlds[i].Value, DynamicBuffer<Child>(kids + i));
    });
}

}  // namespace eng
