#include "engine/transforms/ParentSystem.h"

#include <algorithm>
#include <atomic>

#include "engine/ecs/ChunkJob.h"
#include "engine/ecs/ScheduleParallelPair.h"

namespace eng {

namespace {

// Drops the entries of destroyed children; each parent's buffer is its own, so parents go in
// parallel. Every buffer is a heap block of its own, so the ones a few parents ahead are asked
// for early.
struct DropDestroyedChildrenJob {
    const EntityManager* em;
    void Execute(Chunk& chunk, int, int begin, int end) const {
        BufferHeader* buffers = ChunkBuffers<Child>(chunk);
        constexpr int Ahead = 8;
        for (int i = begin; i < std::min(end, begin + Ahead); ++i) __builtin_prefetch(buffers[i].data);
        for (int i = begin; i < end; ++i) {
            if (i + Ahead < end) __builtin_prefetch(buffers[i + Ahead].data);
            DynamicBuffer<Child> buffer(buffers + i);
            for (int k = buffer.Length() - 1; k >= 0; --k)
                if (!em->Info(buffer[k].Value)) buffer.RemoveAt(k);  // Exists, inlined for the sweep
        }
    }
};

// Whether any child's link differs from the one last seen; read only, so chunks go in parallel.
struct FindChangedLinksJob {
    std::atomic<bool>* changed;
    void Execute(Chunk& chunk, int, int begin, int end) const {
        const Parent* parents = ChunkColumn<const Parent>(chunk);
        const PreviousParent* previous = ChunkColumn<const PreviousParent>(chunk);
        for (int i = begin; i < end; ++i)
            if (!(previous[i].Value == parents[i].Value)) {
                changed->store(true, std::memory_order_relaxed);
                return;
            }
    }
};

}  // namespace

void ParentSystem::OnCreate() {
    EntityManager& em = GetEntityManager();
    newLinks_ = QueryBuilder().WithAll<Parent>().WithNone<PreviousParent>().Build(em);
    links_ = QueryBuilder().WithAll<Parent, PreviousParent>().Build(em);
    removedLinks_ = QueryBuilder().WithAll<PreviousParent>().WithNone<Parent>().Build(em);
    parents_ = QueryBuilder().WithAll<Child>().Build(em);
    // Templates too: a listed child made a template and then destroyed still leaves its entry.
    linked_ = QueryBuilder().WithAny<Parent, PreviousParent>().WithOptions(EntityQueryOptions::IncludePrefab).Build(em);
}

uint64_t ParentSystem::DestroyedLinkedChildren() const {
    uint64_t destroyed = 0;
    for (const Archetype* a : linked_.MatchingArchetypes()) destroyed += a->DestroyedCount();
    return destroyed;
}

void ParentSystem::OnUpdate() {
    EntityManager& em = GetEntityManager();
    // (parent, child) pairs to add and to drop, in the order found; taken parent by parent below.
    added_.clear();
    removed_.clear();
    auto link = [](std::vector<Link>& links, Entity parent, Entity child) {
        links.push_back({parent, child, uint64_t(links.size())});
    };
    auto entitiesOf = [&](const EntityQuery& query) -> const std::vector<Entity>& {
        entities_.clear();
        query.ForEachChunk([&](Chunk& chunk, int) {
            entities_.insert(entities_.end(), chunk.Entities(), chunk.Entities() + chunk.count);
        });
        return entities_;
    };

    // Destroyed children leave stale entries behind. Dropping them first, beside the look for
    // changed links, gives the buffers the following steps would leave: those only take out
    // and append living children, keeping the order of the rest. Links seldom change, so the
    // common frame only compares the two columns. Children linked since the last update have no
    // previous link yet, so the look cannot see them either way.
    std::atomic<bool> changed{false};
    FindChangedLinksJob find{&changed};
    // Children seldom die (a battle's units keep their parts), so most frames skip the sweep.
    if (const uint64_t destroyed = DestroyedLinkedChildren(); destroyed != destroyedAtSweep_) {
        DropDestroyedChildrenJob drop{&em};
        // In one fork-join: the sweep touches only parents' Child buffers, the look only
        // children's link columns.
        ScheduleParallelPair(drop, parents_, find, links_);
        destroyedAtSweep_ = destroyed;
    } else {
        ScheduleParallelChunks(find, links_);
    }

    for (Entity child : entitiesOf(newLinks_)) {
        Entity parent = em.GetComponentData<Parent>(child).Value;
        link(added_, parent, child);
        em.AddComponentData(child, PreviousParent{parent});
    }
    const TypeIndex parentType = ComponentType<Parent>::Index();
    const TypeIndex previousType = ComponentType<PreviousParent>::Index();
    if (changed.load())
        links_.ForEachChunk([&](Chunk& chunk, int) {
            const Archetype& a = *chunk.archetype;
            const auto* parents = reinterpret_cast<const Parent*>(chunk.Column(a.ColumnOf(parentType)));
            auto* previous = reinterpret_cast<PreviousParent*>(chunk.Column(a.ColumnOf(previousType)));
            const Entity* children = chunk.Entities();
            for (int i = 0; i < chunk.count; ++i) {
                Entity parent = parents[i].Value;
                if (previous[i].Value == parent) continue;
                link(removed_, previous[i].Value, children[i]);
                link(added_, parent, children[i]);
                previous[i].Value = parent;
            }
        });
    for (Entity child : entitiesOf(removedLinks_)) {
        link(removed_, em.GetComponentData<PreviousParent>(child).Value, child);
        em.RemoveComponent<PreviousParent>(child);
    }

    // Parent by parent in ascending order, each parent's children in the order found.
    auto byParent = [](const Link& a, const Link& b) {
        return a.parent < b.parent || (a.parent == b.parent && a.order < b.order);
    };
    std::sort(removed_.begin(), removed_.end(), byParent);
    std::sort(added_.begin(), added_.end(), byParent);
    for (size_t g = 0; g < removed_.size();) {
        const Entity parent = removed_[g].parent;
        size_t end = g;
        while (end < removed_.size() && removed_[end].parent == parent) ++end;
        if (em.HasComponent<Child>(parent)) {
            auto buffer = em.GetBuffer<Child>(parent);
            for (size_t k = g; k < end; ++k)
                for (int i = 0; i < buffer.Length(); ++i)
                    if (buffer[i].Value == removed_[k].child) {
                        buffer.RemoveAt(i);
                        break;
                    }
        }
        g = end;
    }
    for (size_t g = 0; g < added_.size();) {
        const Entity parent = added_[g].parent;
        size_t end = g;
        while (end < added_.size() && added_[end].parent == parent) ++end;
        if (em.Exists(parent)) {
            // New children go in the order of the parent's linked group (the authored order), the
            // ones outside it last, each keeping the order found among equals.
            if (auto group = em.GetBuffer<LinkedEntityGroup>(parent); group.IsCreated()) {
                auto rank = [&](Entity e) {
                    for (int i = 0; i < group.Length(); ++i)
                        if (group[i].Value == e) return i;
                    return group.Length();
                };
                for (size_t k = g; k < end; ++k) added_[k].order = uint64_t(rank(added_[k].child)) << 32 | uint64_t(k - g);
                std::sort(added_.begin() + ptrdiff_t(g), added_.begin() + ptrdiff_t(end),
                          [](const Link& a, const Link& b) { return a.order < b.order; });
            }
            auto buffer = em.GetOrAddBuffer<Child>(parent);
            for (size_t k = g; k < end; ++k) buffer.Add(Child{{}, added_[k].child});
        }
        g = end;
    }
}

}  // namespace eng
