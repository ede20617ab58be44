#include "engine/transforms/ParentSystem.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "engine/ecs/EntityJob.h"

namespace eng {

namespace {

// Drops the entries of destroyed children; each parent's buffer is its own, so parents go in parallel.
struct DropDestroyedChildrenJob {
    const EntityManager* em;
    void Execute(DynamicBuffer<Child> buffer) const {
        for (int i = buffer.Length() - 1; i >= 0; --i)
            if (!em->Exists(buffer[i].Value)) buffer.RemoveAt(i);
    }
};

// Whether any child's link differs from the one last seen; read only, so chunks go in parallel.
struct FindChangedLinksJob {
    std::atomic<bool>* changed;
    void Execute(const Parent& parent, const PreviousParent& previous) const {
        if (!(previous.Value == parent.Value)) changed->store(true, std::memory_order_relaxed);
    }
};

}  // namespace

void ParentSystem::OnCreate() {
    EntityManager& em = GetEntityManager();
    newLinks_ = QueryBuilder().WithAll<Parent>().WithNone<PreviousParent>().Build(em);
    links_ = QueryBuilder().WithAll<Parent, PreviousParent>().Build(em);
    removedLinks_ = QueryBuilder().WithAll<PreviousParent>().WithNone<Parent>().Build(em);
    parents_ = QueryBuilder().WithAll<Child>().Build(em);
}

void ParentSystem::OnUpdate() {
    EntityManager& em = GetEntityManager();
    // parent -> children to add, children to drop
    std::map<Entity, std::vector<Entity>> added;
    std::map<Entity, std::vector<Entity>> removed;

    // Links seldom change, so the common frame only compares the two columns chunk by chunk; the
    // copies of entity lists are made only when structural changes follow.
    if (!newLinks_.IsEmpty())
        for (Entity child : newLinks_.ToEntityArray()) {
            Entity parent = em.GetComponentData<Parent>(child).Value;
            added[parent].push_back(child);
            em.AddComponentData(child, PreviousParent{parent});
        }
    const TypeIndex parentType = ComponentType<Parent>::Index();
    const TypeIndex previousType = ComponentType<PreviousParent>::Index();
    std::atomic<bool> changed{false};
    FindChangedLinksJob find{&changed};
    ScheduleParallel(find, links_);
    if (changed.load())
        links_.ForEachChunk([&](Chunk& chunk, int) {
            const Archetype& a = *chunk.archetype;
            const auto* parents = reinterpret_cast<const Parent*>(chunk.Column(a.ColumnOf(parentType)));
            auto* previous = reinterpret_cast<PreviousParent*>(chunk.Column(a.ColumnOf(previousType)));
            const Entity* children = chunk.Entities();
            for (int i = 0; i < chunk.count; ++i) {
                Entity parent = parents[i].Value;
                if (previous[i].Value == parent) continue;
                removed[previous[i].Value].push_back(children[i]);
                added[parent].push_back(children[i]);
                previous[i].Value = parent;
            }
        });
    if (!removedLinks_.IsEmpty())
        for (Entity child : removedLinks_.ToEntityArray()) {
            removed[em.GetComponentData<PreviousParent>(child).Value].push_back(child);
            em.RemoveComponent<PreviousParent>(child);
        }

    for (auto& [parent, children] : removed) {
        if (!em.HasComponent<Child>(parent)) continue;
        auto buffer = em.GetBuffer<Child>(parent);
        for (Entity c : children)
            for (int i = 0; i < buffer.Length(); ++i)
                if (buffer[i].Value == c) {
                    buffer.RemoveAt(i);
                    break;
                }
    }
    for (auto& [parent, children] : added) {
        if (!em.Exists(parent)) continue;
        if (auto group = em.GetBuffer<LinkedEntityGroup>(parent); group.IsCreated()) {
            auto rank = [&](Entity e) {
                for (int i = 0; i < group.Length(); ++i)
                    if (group[i].Value == e) return i;
                return group.Length();
            };
            std::stable_sort(children.begin(), children.end(),
                             [&](Entity a, Entity b) { return rank(a) < rank(b); });
        }
        auto buffer = em.GetOrAddBuffer<Child>(parent);
        for (Entity c : children) buffer.Add(Child{{}, c});
    }
    // Destroyed children leave stale entries behind.
    DropDestroyedChildrenJob drop{&em};
    ScheduleParallel(drop, parents_);
}

}  // namespace eng
