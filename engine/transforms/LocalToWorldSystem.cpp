#include "engine/transforms/LocalToWorldSystem.h"

#include "engine/ecs/ChunkJob.h"
#include "engine/ecs/ScheduleParallelPair.h"

namespace eng {

namespace {

struct RootJob {
    void Execute(const LocalTransform& local, LocalToWorld& world) { world.Value = local.ToMatrix(); }
};

// RootJob over a run of a chunk, for the fork-join it shares with the children.
struct RootChunkJob {
    void Execute(Chunk& chunk, int, int begin, int end) const {
        const LocalTransform* locals = ChunkColumn<const LocalTransform>(chunk);
        LocalToWorld* worlds = ChunkColumn<LocalToWorld>(chunk);
        for (int i = begin; i < end; ++i) worlds[i].Value = locals[i].ToMatrix();
    }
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
// A root's matrix is worked out here from its local transform, the very value RootJob stores,
// rather than read back from it, so both run in one fork-join; a root without a local transform
// keeps the matrix it has, which RootJob does not touch.
struct RootsChildrenJob {
    DescendantsVisitor visitor;
    TypeIndex parentType = ComponentType<Parent>::Index();

    bool RootWorld(Entity parent, float4x4& world) const {
        const EntityManager::EntityInfo* info = visitor.em->Info(parent);
        if (!info) return false;
        const Archetype& a = *info->archetype;
        if (a.IsPrefab() || a.Has(parentType) || !a.Has(visitor.childType)) return false;
        const int worldColumn = a.ColumnOf(visitor.worldType);
        if (worldColumn < 0) return false;
        if (const int localColumn = a.ColumnOf(visitor.localType); localColumn >= 0)
            world = reinterpret_cast<const LocalTransform*>(info->chunk->Column(localColumn))[info->index].ToMatrix();
        else
            world = reinterpret_cast<const LocalToWorld*>(info->chunk->Column(worldColumn))[info->index].Value;
        return true;
    }

    // Asks for a parent's local transform, its record already asked for.
    void PrefetchLocal(Entity parent) const {
        if (const void* local = visitor.em->RawPtr(parent, visitor.localType)) __builtin_prefetch(local);
    }

    void Execute(Chunk& chunk, int, int begin, int end) const {
        const Parent* parents = ChunkColumn<const Parent>(chunk);
        LocalToWorld* worlds = ChunkColumn<LocalToWorld>(chunk);
        const LocalTransform* locals = ChunkColumn<const LocalTransform>(chunk);
        BufferHeader* kids = ChunkBuffers<Child>(chunk);
        // Siblings sit side by side, so the last parent's answer is usually the next one's too.
        Entity lastParent = Entity::Null();
        float4x4 parentWorld;
        bool rooted = false;
        // A child's own Child buffer is a heap block of its own: asked for a few children ahead.
        // Its parent's record and local transform are scattered too: the record is asked for
        // two steps further ahead, then read to ask for the local transform, so both misses
        // overlap with the work on earlier children.
        constexpr int Ahead = 8;
        if (kids)
            for (int i = begin; i < std::min(end, begin + Ahead); ++i) __builtin_prefetch(kids[i].data);
        for (int i = begin; i < std::min(end, begin + 2 * Ahead); ++i) visitor.em->PrefetchInfo(parents[i].Value);
        for (int i = begin; i < end; ++i) {
            if (i + Ahead < end) {
                if (kids) __builtin_prefetch(kids[i + Ahead].data);
                PrefetchLocal(parents[i + Ahead].Value);
                if (i + 2 * Ahead < end) visitor.em->PrefetchInfo(parents[i + 2 * Ahead].Value);
            }
            // Halfway there, the child's own children are read from their buffer to ask for
            // their records too.
            if (kids && i + Ahead / 2 < end)
                for (const Child& c : DynamicBuffer<Child>(kids + i + Ahead / 2)) visitor.em->PrefetchInfo(c.Value);
            if (!(parents[i].Value == lastParent)) {
                lastParent = parents[i].Value;
                rooted = RootWorld(lastParent, parentWorld);
            }
            if (!rooted) continue;
            if (locals) worlds[i].Value = parentWorld * locals[i].ToMatrix();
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
    RootChunkJob roots;
    RootsChildrenJob children{{&GetEntityManager()}};
    ScheduleParallelPair(roots, roots_, children, children_);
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
