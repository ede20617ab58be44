#include "engine/transforms/ParentSystem.h"

#include <algorithm>
#include <map>

namespace eng {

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

    for (Entity child : newLinks_.ToEntityArray()) {
        Entity parent = em.GetComponentData<Parent>(child).Value;
        added[parent].push_back(child);
        em.AddComponentData(child, PreviousParent{parent});
    }
    for (Entity child : links_.ToEntityArray()) {
        Entity parent = em.GetComponentData<Parent>(child).Value;
        auto* previous = em.GetComponentPtr<PreviousParent>(child);
        if (previous->Value == parent) continue;
        removed[previous->Value].push_back(child);
        added[parent].push_back(child);
        previous->Value = parent;
    }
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
    for (Entity parent : parents_.ToEntityArray()) {
        auto buffer = em.GetBuffer<Child>(parent);
        for (int i = buffer.Length() - 1; i >= 0; --i)
            if (!em.Exists(buffer[i].Value)) buffer.RemoveAt(i);
    }
}

}  // namespace eng
