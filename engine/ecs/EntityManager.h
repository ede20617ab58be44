#pragma once
#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/ecs/Archetype.h"
#include "engine/ecs/CompanionAllocator.h"
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/DynamicBuffer.h"
#include "engine/ecs/Entity.h"

namespace eng {

class EntityQuery;
struct EntityQueryDesc;

// Owns every entity of a world and every structural change to them. Main thread only; jobs read
// and write component values through lookups and queries, and record structural changes in
// command buffers.
class EntityManager {
public:
    EntityManager();
    ~EntityManager();
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    // --- entities ---------------------------------------------------------------------------
    Entity CreateEntity();
    Entity CreateEntity(std::span<const TypeIndex> types);
    // With the archetype looked up once, for creating many entities of one kind.
    Entity CreateEntity(Archetype* archetype);
    template <class... Ts>
    Entity CreateEntity() {
        const TypeIndex types[] = {ComponentType<Ts>::Index()...};
        return CreateEntity(std::span<const TypeIndex>(types));
    }
    void DestroyEntity(Entity e);
    void DestroyEntity(std::span<const Entity> entities);
    bool Exists(Entity e) const;
    // Instantiates a template (or any entity) with its linked group; references between the
    // group's members point at the copies. The copies carry no Prefab tag. Returns the new root.
    Entity Instantiate(Entity original);
    // Instantiate of a one-entity template (alone in its group or with none) in two steps, so
    // that jobs can write a run of copies made on the main thread. TakeInstance makes the
    // structural part: the copy's slot (and its companions' slots), in the order Instantiate would
    // take them; its values are undefined until FillInstance has copied the template's values,
    // buffers and companion objects and pointed its references to the template at the copy.
    // Copies may be filled on any threads at once, each by one, with no structural change before
    // all are filled; a companion's copy then reads only the template's object. Returns Null for a
    // missing template or one with a larger group (Instantiate makes those whole).
    Entity TakeInstance(Entity original);
    void FillInstance(Entity copy, Entity original);
    // All live entities (templates included), in slot order.
    std::vector<Entity> GetAllEntities() const;
    int EntityCount() const { return liveCount_; }

    // --- components ---------------------------------------------------------------------------
    // Inline: every dead-tag test in the battle's lookups comes through here.
    bool HasComponent(Entity e, TypeIndex t) const {
        const EntityInfo* info = Info(e);
        return info && info->archetype->Has(t);
    }
    template <class T>
    bool HasComponent(Entity e) const { return HasComponent(e, ComponentType<T>::Index()); }
    template <class T>
    bool HasBuffer(Entity e) const { return HasComponent<T>(e); }

    // Inline up to the move: an entity taking the same edge as the one before it (a system adding
    // a tag to each entity of a kind) goes straight to the move.
    void AddComponent(Entity e, TypeIndex t) {
        if (!Info(e)) return;
        EntityInfo& info = entities_[size_t(e.Index)];
        if (ArchetypeEdge* last = info.archetype->LastAddEdge(t)) return MoveToArchetype(e, info, *last);
        AddComponentByNewEdge(e, t);
    }
    template <class T>
    void AddComponent(Entity e) { AddComponent(e, ComponentType<T>::Index()); }
    // Adds T with a value, or sets it when the entity has it already.
    template <class T>
    void AddComponentData(Entity e, const T& value) {
        AddComponent<T>(e);
        if constexpr (!IsTagType<T>) *Ptr<T>(e) = value;
    }
    void RemoveComponent(Entity e, TypeIndex t) {
        if (!Info(e)) return;
        EntityInfo& info = entities_[size_t(e.Index)];
        Archetype* a = info.archetype;
        // With companion objects, the slow path drops the removed type's object first.
        ArchetypeEdge* last = a->ManagedTypes().empty() ? a->LastRemoveEdge(t) : nullptr;
        if (last) return MoveToArchetype(e, info, *last);
        RemoveComponentByNewEdge(e, t);
    }
    template <class T>
    void RemoveComponent(Entity e) { RemoveComponent(e, ComponentType<T>::Index()); }
    // Several adds and removes on one entity, each type named at most once, with one move: the
    // result of making them one by one in order (companion objects dropped in that order, and the
    // archetypes on the way made all the same, so later archetypes are made in the same order).
    struct ComponentChange {
        TypeIndex type;
        bool add;
    };
    void ChangeComponents(Entity e, std::span<const ComponentChange> changes);
    // Whole-query changes move entities chunk by chunk.
    void AddComponent(const EntityQuery& query, TypeIndex t);
    void RemoveComponent(const EntityQuery& query, TypeIndex t);
    template <class T>
    void AddComponent(const EntityQuery& query) { AddComponent(query, ComponentType<T>::Index()); }
    template <class T>
    void RemoveComponent(const EntityQuery& query) { RemoveComponent(query, ComponentType<T>::Index()); }

    template <class T>
    T GetComponentData(Entity e) const { return *Ptr<T>(e); }
    template <class T>
    void SetComponentData(Entity e, const T& value) { *Ptr<T>(e) = value; }
    // Pointer to the stored value; nullptr when the entity lacks it. Invalidated by structural changes.
    template <class T>
    T* GetComponentPtr(Entity e) const { return static_cast<T*>(RawPtr(e, ComponentType<T>::Index())); }

    template <class T>
    DynamicBuffer<T> AddBuffer(Entity e) {
        AddComponent<T>(e);
        auto buffer = GetBuffer<T>(e);
        buffer.Clear();
        return buffer;
    }
    template <class T>
    DynamicBuffer<T> GetBuffer(Entity e) const {
        return DynamicBuffer<T>(static_cast<BufferHeader*>(RawPtr(e, ComponentType<T>::Index())));
    }
    template <class T>
    DynamicBuffer<T> GetOrAddBuffer(Entity e) {
        if (!HasComponent<T>(e)) AddComponent<T>(e);
        return GetBuffer<T>(e);
    }

    // --- managed companions (objects beside the chunks, one per type and entity) ------------
    template <class T>
    void AddComponentObject(Entity e, std::shared_ptr<T> object) {
        AddComponent<Managed<T>>(e);
        if (!Exists(e)) return;
        ManagedSlot& slot = ManagedSlotFor(e.Index, ComponentType<Managed<T>>::Index());
        slot.object = std::move(object);
        slot.clone = [](const std::shared_ptr<void>& p) -> std::shared_ptr<void> {
            if constexpr (std::is_copy_constructible_v<T>)
                return std::allocate_shared<T>(CompanionAllocator<T>{}, *static_cast<const T*>(p.get()));
            else
                return nullptr;
        };
        // One copy made and dropped at once: it leaves the budget's blocks on the copies' list.
        ManagedStoreFor(ComponentType<Managed<T>>::Index()).reserve = [](const std::shared_ptr<void>& p, int blocks) {
            if constexpr (std::is_copy_constructible_v<T>) {
                std::shared_ptr<T> dropped =
                    std::allocate_shared<T>(CompanionAllocator<T>(blocks), *static_cast<const T*>(p.get()));
            }
        };
    }
    template <class T>
    T* GetComponentObject(Entity e) const {
        const ManagedSlot* slot = FindManaged(e.Index, ComponentType<Managed<T>>::Index());
        return slot && Exists(e) ? static_cast<T*>(slot->object.get()) : nullptr;
    }
    template <class T>
    void RemoveComponentObject(Entity e) {
        if (Exists(e)) DropManaged(e.Index, ComponentType<Managed<T>>::Index());
        RemoveComponent<Managed<T>>(e);
    }

    // --- budgets ----------------------------------------------------------------------------
    // Room for `count` copies of a template (with its group's members) alive at once beyond
    // what lives now: the blocks their dynamic buffers and companion objects are copied into
    // are taken from the heap now, at load, and kept. A battle whose live shells, effects and
    // sounds climb to a new peak then finds storage waiting instead of calling the heap in its
    // frames. Taken again, a budget only tops up what is free.
    struct InstanceBudget {
        Entity templateEntity;
        int count = 0;
    };
    void ReserveInstances(std::span<const InstanceBudget> budget);
    // At least `freeBlocks` chunk blocks waiting beyond those in use.
    void ReserveChunks(int freeBlocks) { chunkPool_.Reserve(freeBlocks); }
    // Makes now, at load, the archetypes and edges a run of adds and removes takes from `from`
    // (a unit dying, say), each change made only where it moves (adding a type the archetype has,
    // or removing one it lacks, is skipped). Queries meet an archetype made ahead only once
    // something first reaches it, when it would have been made otherwise: the order they meet
    // archetypes in, and so every result, stays the same.
    struct PreparedChange {
        TypeIndex type;
        bool add;
    };
    void PrepareChanges(Archetype* from, std::span<const PreparedChange> changes);
    // The same for every archetype the query matches, now and whenever one it matches is made
    // later (a unit's kind gaining a component as the battle starts, say).
    void PrepareChangesFor(const EntityQueryDesc& matching, std::span<const PreparedChange> changes);

    // --- queries ----------------------------------------------------------------------------
    EntityQuery CreateEntityQuery(const EntityQueryDesc& desc);
    const std::vector<Archetype*>& Archetypes() const { return archetypes_; }
    // Grows whenever an archetype is created; queries cache their matches against it.
    uint64_t ArchetypeVersion() const { return archetypes_.size(); }

    // --- internals shared with lookups and jobs ---------------------------------------------
    struct EntityInfo {
        Archetype* archetype = nullptr;
        Chunk* chunk = nullptr;
        int index = 0;
        int32_t version = 1;
    };
    const EntityInfo* Info(Entity e) const {
        if (e.Index <= 0 || e.Index >= static_cast<int32_t>(entities_.size())) return nullptr;
        const EntityInfo& info = entities_[size_t(e.Index)];
        return info.archetype && info.version == e.Version ? &info : nullptr;
    }
    // Asks the cache for an entity's record ahead of its look-up: a loop over scattered entities
    // (every weapon's target, say) then overlaps the misses instead of waiting on each in turn.
    void PrefetchInfo(Entity e) const {
        if (e.Index > 0 && e.Index < static_cast<int32_t>(entities_.size())) __builtin_prefetch(&entities_[size_t(e.Index)]);
    }
    void* RawPtr(Entity e, TypeIndex t) const {
        const EntityInfo* info = Info(e);
        if (!info) return nullptr;
        int column = info->archetype->ColumnOf(t);
        if (column < 0) return nullptr;
        return info->chunk->Column(column) + size_t(info->archetype->ColumnSize(column)) * info->index;
    }
    template <class T>
    T* Ptr(Entity e) const {
        T* p = GetComponentPtr<T>(e);
        assert(p && "entity does not have this component");
        return p;
    }
    Archetype* GetOrCreateArchetype(std::vector<TypeIndex> types);
    const ChunkPool& GetChunkPool() const { return chunkPool_; }

private:
    Entity AllocateEntity(Archetype* archetype);
    void MoveToArchetype(Entity e, EntityInfo& info, const ArchetypeEdge& edge);
    void AddComponentByNewEdge(Entity e, TypeIndex t);
    void RemoveComponentByNewEdge(Entity e, TypeIndex t);
    void MoveAllEntities(Archetype* source, Archetype* target);
    // Copies one entity by its archetype's plan (ClonePlanOf): TakeClone's slots, then
    // CopyCloneValues' values, buffers and companion objects.
    Entity CloneEntity(Entity source, const ArchetypeClone& plan);
    Entity TakeClone(const ArchetypeClone& plan);
    void CopyCloneValues(Entity copy, Entity source, const ArchetypeClone& plan);
    const ArchetypeClone& ClonePlanOf(Archetype* source);
    bool IsSingleTemplate(Entity original) const;
    // Passes each entity reference the copy holds (by its plan) to remap, to be rewritten.
    template <class Remap>
    void RemapReferences(Entity copy, const ArchetypeClone& plan, Remap&& remap) const;
    void ReleaseSlot(EntityInfo& info);
    Archetype* WithType(Archetype* a, TypeIndex t);
    Archetype* WithoutType(Archetype* a, TypeIndex t);
    // The cached edge (and its move) for a type the archetype lacks, or has; made on first use.
    ArchetypeEdge& AddEdge(Archetype* a, TypeIndex t) {
        if (ArchetypeEdge* edge = a->AddEdge(t)) return Reached(*edge);
        return MakeAddEdge(a, t);
    }
    ArchetypeEdge& RemoveEdge(Archetype* a, TypeIndex t) {
        if (ArchetypeEdge* edge = a->RemoveEdge(t)) return Reached(*edge);
        return MakeRemoveEdge(a, t);
    }
    // An edge made ahead may lead to an archetype nothing has reached yet: it is listed now.
    ArchetypeEdge& Reached(ArchetypeEdge& edge) {
        if (!edge.target->IsListed()) List(edge.target);
        return edge;
    }
    void List(Archetype* a);
    ArchetypeEdge& MakeAddEdge(Archetype* a, TypeIndex t);
    ArchetypeEdge& MakeRemoveEdge(Archetype* a, TypeIndex t);

    // Companion objects, one store per Managed<T> type, indexed by entity slot: found without
    // hashing, and a steady battle that makes and drops sounding effects allocates no map nodes.
    struct ManagedSlot {
        std::shared_ptr<void> object;
        std::shared_ptr<void> (*clone)(const std::shared_ptr<void>&) = nullptr;
    };
    struct ManagedStore {
        TypeIndex type;
        std::vector<ManagedSlot> slots;
        // Leaves `blocks` free blocks for copies of the type, copying the given object once.
        void (*reserve)(const std::shared_ptr<void>&, int blocks) = nullptr;
    };
    const ManagedSlot* FindManaged(int32_t index, TypeIndex t) const {
        for (const ManagedStore& store : managed_)
            if (store.type == t)
                return size_t(index) < store.slots.size() && store.slots[size_t(index)].object ? &store.slots[size_t(index)]
                                                                                               : nullptr;
        return nullptr;
    }
    ManagedStore& ManagedStoreFor(TypeIndex t);
    ManagedSlot& ManagedSlotFor(int32_t index, TypeIndex t);
    void DropManaged(int32_t index, TypeIndex t);

    ChunkPool chunkPool_;  // first: the archetypes give their chunks back to it
    std::vector<EntityInfo> entities_;
    std::vector<int32_t> freeSlots_;
    int liveCount_ = 0;
    std::map<std::vector<TypeIndex>, std::unique_ptr<Archetype>> archetypeByTypes_;
    std::vector<Archetype*> archetypes_;
    size_t unlisted_ = 0;  // archetypes made ahead and not reached yet; archetypes_ has room for them
    struct PreparedRun;
    std::vector<std::unique_ptr<PreparedRun>> preparedRuns_;
    std::vector<ManagedStore> managed_;
    std::vector<Archetype*> querySources_;
    std::vector<int> batchRows_;
    // Instantiate's lists, kept for their capacity.
    std::vector<Entity> instantiateGroup_;
    std::vector<std::pair<Entity, Entity>> instantiateMap_;
    std::vector<Entity> instantiateCopies_;
    std::vector<const ArchetypeClone*> instantiatePlans_;
};

}  // namespace eng
