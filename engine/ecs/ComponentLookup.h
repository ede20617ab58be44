#pragma once
#include "engine/ecs/EntityManager.h"

namespace eng {

// Random access to one component type of any entity, for jobs. Refresh it (Update) at the start
// of each system update; reads and writes of values are safe from jobs, structural changes are not.
template <class T>
class ComponentLookup {
public:
    ComponentLookup() = default;
    explicit ComponentLookup(EntityManager& manager) : manager_(&manager) {}
    void Update(EntityManager& manager) { manager_ = &manager; }

    bool HasComponent(Entity e) const { return manager_->HasComponent<T>(e); }
    bool EntityExists(Entity e) const { return manager_->Exists(e); }
    T& operator[](Entity e) const { return *manager_->Ptr<T>(e); }
    bool TryGetComponent(Entity e, T& out) const {
        if constexpr (IsTagType<T>) {
            return HasComponent(e);
        } else {
            T* p = manager_->GetComponentPtr<T>(e);
            if (!p) return false;
            out = *p;
            return true;
        }
    }
    // The stored value itself, or nullptr when the entity lacks it: a read that neither builds a
    // default value nor copies the stored one.
    const T* TryGetPtr(Entity e) const { return manager_->GetComponentPtr<T>(e); }

private:
    EntityManager* manager_ = nullptr;
};

template <class T>
class BufferLookup {
public:
    BufferLookup() = default;
    explicit BufferLookup(EntityManager& manager) : manager_(&manager) {}
    void Update(EntityManager& manager) { manager_ = &manager; }

    bool HasBuffer(Entity e) const { return manager_->HasComponent<T>(e); }
    DynamicBuffer<T> operator[](Entity e) const { return manager_->GetBuffer<T>(e); }
    bool TryGetBuffer(Entity e, DynamicBuffer<T>& out) const {
        out = manager_->GetBuffer<T>(e);
        return out.IsCreated();
    }

private:
    EntityManager* manager_ = nullptr;
};

}  // namespace eng
