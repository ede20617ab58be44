#pragma once
#include <vector>

#include "engine/ecs/EntityManager.h"

namespace eng {

enum class EntityQueryOptions { Default = 0, IncludePrefab = 1 };

struct EntityQueryDesc {
    std::vector<TypeIndex> all;
    std::vector<TypeIndex> none;
    std::vector<TypeIndex> any;
    EntityQueryOptions options = EntityQueryOptions::Default;
};

// A cached view of every entity whose archetype matches. Iteration order (archetypes in creation
// order, their chunks in order, entities in chunk order) is deterministic and gives the sort keys.
class EntityQuery {
public:
    EntityQuery() = default;
    EntityQuery(EntityManager* manager, EntityQueryDesc desc) : manager_(manager), desc_(std::move(desc)) {}

    bool IsCreated() const { return manager_ != nullptr; }
    EntityManager& Manager() const { return *manager_; }
    const std::vector<Archetype*>& MatchingArchetypes() const;
    bool Matches(const Archetype& a) const;

    int CalculateEntityCount() const;
    bool IsEmpty() const { return CalculateEntityCount() == 0; }
    std::vector<Entity> ToEntityArray() const;
    template <class T>
    std::vector<T> ToComponentDataArray() const {
        std::vector<T> result;
        result.reserve(size_t(CalculateEntityCount()));
        TypeIndex t = ComponentType<T>::Index();
        for (Archetype* a : MatchingArchetypes()) {
            int column = a->ColumnOf(t);
            for (Chunk* chunk : a->Chunks()) {
                const T* values = reinterpret_cast<const T*>(chunk->Column(column));
                result.insert(result.end(), values, values + chunk->count);
            }
        }
        return result;
    }

    // Exactly one entity must match.
    Entity GetSingletonEntity() const;
    template <class T>
    T GetSingleton() const {
        return manager_->GetComponentData<T>(GetSingletonEntity());
    }
    template <class T>
    T& GetSingletonRW() const {
        return *manager_->Ptr<T>(GetSingletonEntity());
    }
    template <class T>
    void SetSingleton(const T& value) const {
        manager_->SetComponentData<T>(GetSingletonEntity(), value);
    }
    bool HasSingleton() const { return CalculateEntityCount() == 1; }

    // Calls fn(Chunk&, int firstEntityIndexInQuery) for every matching chunk, in query order.
    template <class F>
    void ForEachChunk(F&& fn) const {
        int first = 0;
        for (Archetype* a : MatchingArchetypes())
            for (Chunk* chunk : a->Chunks()) {
                fn(*chunk, first);
                first += chunk->count;
            }
    }

private:
    EntityManager* manager_ = nullptr;
    EntityQueryDesc desc_;
    mutable std::vector<Archetype*> matches_;
    mutable size_t scanned_ = 0;
};

// QueryBuilder().WithAll<A, B>().WithNone<DeadTag>().Build(manager)
class QueryBuilder {
public:
    template <class... Ts>
    QueryBuilder& WithAll() {
        (desc_.all.push_back(ComponentType<Ts>::Index()), ...);
        return *this;
    }
    // Read-write terms; access modes only document intent, since every job completes before its
    // schedule call returns.
    template <class... Ts>
    QueryBuilder& WithAllRW() {
        return WithAll<Ts...>();
    }
    template <class... Ts>
    QueryBuilder& WithNone() {
        (desc_.none.push_back(ComponentType<Ts>::Index()), ...);
        return *this;
    }
    template <class... Ts>
    QueryBuilder& WithAny() {
        (desc_.any.push_back(ComponentType<Ts>::Index()), ...);
        return *this;
    }
    QueryBuilder& WithOptions(EntityQueryOptions options) {
        desc_.options = options;
        return *this;
    }
    EntityQuery Build(EntityManager& manager) const { return EntityQuery(&manager, desc_); }

private:
    EntityQueryDesc desc_;
};

}  // namespace eng
