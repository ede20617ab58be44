#include "engine/ecs/EntityManager.h"

#include <unordered_map>

#include "engine/ecs/BufferStorage.h"
#include "engine/ecs/EntityQuery.h"

namespace eng {

namespace {

constexpr size_t SlotPrefetchAhead = 4;

void InitColumnValue(std::byte* dst, const TypeInfo& info) {
    if (info.isBuffer) {
        new (dst) BufferHeader{};
    } else if (info.defaultValue) {
        CopyColumnValue(dst, static_cast<const std::byte*>(info.defaultValue), info.size);
    } else {
        std::memset(dst, 0, info.size);
    }
}

}  // namespace

struct EntityManager::PreparedRun {
    EntityQuery matching;
    std::vector<PreparedChange> changes;
};

EntityManager::EntityManager() {
    entities_.emplace_back();  // slot 0 is the null entity's
    GetOrCreateArchetype({});
}

EntityManager::~EntityManager() {
    for (auto& info : entities_) {
        if (info.archetype) ReleaseSlot(info);
    }
}

Archetype* EntityManager::GetOrCreateArchetype(std::vector<TypeIndex> types) {
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    auto it = archetypeByTypes_.find(types);
    if (it != archetypeByTypes_.end()) {
        if (!it->second->IsListed()) List(it->second.get());
        return it->second.get();
    }
    auto archetype = std::make_unique<Archetype>(types, chunkPool_);
    Archetype* raw = archetype.get();
    archetypeByTypes_.emplace(std::move(types), std::move(archetype));
    archetypes_.push_back(raw);
    for (const auto& run : preparedRuns_)
        if (run->matching.Matches(*raw)) PrepareChanges(raw, run->changes);
    return raw;
}

void EntityManager::List(Archetype* a) {
    a->SetListed(true);
    archetypes_.push_back(a);
    --unlisted_;
}

void EntityManager::PrepareChanges(Archetype* from, std::span<const PreparedChange> changes) {
    Archetype* a = from;
    int applied = 0;
    for (const PreparedChange& change : changes) {
        if (change.add == a->Has(change.type)) continue;
        ArchetypeEdge* edge = change.add ? a->AddEdge(change.type) : a->RemoveEdge(change.type);
        if (!edge) {
            std::vector<TypeIndex> types = a->Types();
            if (change.add) types.push_back(change.type);
            else types.erase(std::find(types.begin(), types.end(), change.type));
            std::sort(types.begin(), types.end());
            Archetype* target;
            if (auto it = archetypeByTypes_.find(types); it != archetypeByTypes_.end()) {
                target = it->second.get();
            } else {
                auto made = std::make_unique<Archetype>(types, chunkPool_);
                target = made.get();
                target->SetListed(false);
                archetypeByTypes_.emplace(std::move(types), std::move(made));
                archetypes_.reserve(archetypes_.size() + ++unlisted_);
            }
            edge = change.add ? &a->SetAddEdge(change.type, target) : &a->SetRemoveEdge(change.type, target);
        }
        a = edge->target;
        // A command buffer may stop anywhere on the way (an instantiate between a unit's removes
        // and its dead tag): the entity passes through, one at a time, so a chunk's room will do.
        a->ReserveChunkList(1);
        // A run of these changes made at once (ChangeComponents) moves straight from `from` to
        // where it ends: those moves are planned now too, for every length the run may stop at.
        if (++applied >= 2 && !from->JumpEdge(a)) from->SetJumpEdge(a);
    }
    // Where the run ends (the dead of a kind, the sounds playing) may come to hold twice as many
    // entities as live now: the started sounds outnumbered the whole battle at its start.
    if (a != from) a->ReserveChunkList(2 * size_t(liveCount_) / size_t(a->ChunkCapacity()) + 1);
}

void EntityManager::PrepareChangesFor(const EntityQueryDesc& matching, std::span<const PreparedChange> changes) {
    auto run = std::make_unique<PreparedRun>(
        PreparedRun{EntityQuery(this, matching), std::vector<PreparedChange>(changes.begin(), changes.end())});
    // Archetypes made ahead are not listed, so the query's list stays as it is meanwhile.
    for (Archetype* a : run->matching.MatchingArchetypes()) PrepareChanges(a, run->changes);
    preparedRuns_.push_back(std::move(run));
}

EntityManager::ManagedStore& EntityManager::ManagedStoreFor(TypeIndex t) {
    auto it = std::find_if(managed_.begin(), managed_.end(), [t](const ManagedStore& s) { return s.type == t; });
    if (it == managed_.end()) it = managed_.insert(managed_.end(), ManagedStore{t, {}});
    return *it;
}

EntityManager::ManagedSlot& EntityManager::ManagedSlotFor(int32_t index, TypeIndex t) {
    ManagedStore& store = ManagedStoreFor(t);
    if (store.slots.size() <= size_t(index)) store.slots.resize(std::max(entities_.size(), size_t(index) + 1));
    return store.slots[size_t(index)];
}

void EntityManager::ReserveInstances(std::span<const InstanceBudget> budget) {
    // Totals first: many templates share a buffer size or a companion type.
    int buffers[BufferStorage::SizeClasses] = {};
    std::vector<int> companions(managed_.size(), 0);
    std::vector<const ManagedSlot*> originals(managed_.size(), nullptr);
    std::vector<bool> slotsFor(managed_.size(), false);  // types the copies hold
    size_t copies = 0;
    std::vector<std::pair<Archetype*, size_t>> copiesIn;  // where the copies go, and how many
    auto addMember = [&](Entity member, int count) {
        const EntityInfo* info = Info(member);
        if (!info) return;
        copies += size_t(count);
        Archetype* to = ClonePlanOf(info->archetype).target;
        auto in = std::find_if(copiesIn.begin(), copiesIn.end(), [to](const auto& c) { return c.first == to; });
        if (in == copiesIn.end()) copiesIn.push_back({to, size_t(count)});
        else in->second += size_t(count);
        const Archetype& a = *info->archetype;
        for (int column : a.BufferColumns()) {
            const auto& header = *reinterpret_cast<const BufferHeader*>(
                info->chunk->Column(column) + size_t(a.ColumnSize(column)) * size_t(info->index));
            if (header.length == 0) continue;  // a copy of an empty buffer takes no block
            // As CopyBuffer sizes the copy.
            const size_t bytes = size_t(std::max(header.length, 4)) * TypeRegistry::Get(a.ColumnType(column)).elementSize;
            if (int k = BufferStorage::SizeClassOf(bytes); k >= 0) buffers[k] += count;
        }
        for (TypeIndex t : a.ManagedTypes())
            for (size_t s = 0; s < managed_.size(); ++s)
                if (managed_[s].type == t) {
                    slotsFor[s] = true;
                    if (const ManagedSlot* original = FindManaged(member.Index, t); original && original->clone) {
                        companions[s] += count;
                        originals[s] = original;
                    }
                }
    };
    for (const InstanceBudget& b : budget) {
        if (b.count <= 0 || !Exists(b.templateEntity)) continue;
        if (auto linked = GetBuffer<LinkedEntityGroup>(b.templateEntity); linked.IsCreated() && !linked.IsEmpty())
            for (const auto& member : linked) addMember(member.Value, b.count);
        else
            addMember(b.templateEntity, b.count);
    }
    for (int k = 0; k < BufferStorage::SizeClasses; ++k)
        if (buffers[k] > 0) BufferStorage::Reserve(k, buffers[k]);
    // Room in the copies' chunk lists, so the chunks they fill are listed without growing them.
    for (const auto& [to, count] : copiesIn)
        if (to) to->ReserveChunkList(to->Chunks().size() + count / size_t(to->ChunkCapacity()) + 1);
    // Entity slots for the copies, and room on the free list for every slot to come back to it.
    entities_.reserve(entities_.size() + size_t(copies));
    freeSlots_.reserve(entities_.capacity());
    for (size_t s = 0; s < managed_.size(); ++s)
        if (originals[s] && managed_[s].reserve) managed_[s].reserve(originals[s]->object, companions[s]);
    // And room for those slots in the stores of the companions the copies hold. Last: growing a
    // store moves its slots, and `originals` points into them.
    for (size_t s = 0; s < managed_.size(); ++s)
        if (slotsFor[s]) managed_[s].slots.reserve(entities_.capacity());
}

void EntityManager::DropManaged(int32_t index, TypeIndex t) {
    for (ManagedStore& store : managed_)
        if (store.type == t && size_t(index) < store.slots.size()) store.slots[size_t(index)] = {};
}

Archetype* EntityManager::WithType(Archetype* a, TypeIndex t) {
    if (a->Has(t)) return a;
    return AddEdge(a, t).target;
}

Archetype* EntityManager::WithoutType(Archetype* a, TypeIndex t) {
    if (!a->Has(t)) return a;
    return RemoveEdge(a, t).target;
}

ArchetypeEdge& EntityManager::MakeAddEdge(Archetype* a, TypeIndex t) {
    auto types = a->Types();
    types.push_back(t);
    return a->SetAddEdge(t, GetOrCreateArchetype(std::move(types)));
}

ArchetypeEdge& EntityManager::MakeRemoveEdge(Archetype* a, TypeIndex t) {
    auto types = a->Types();
    types.erase(std::find(types.begin(), types.end(), t));
    return a->SetRemoveEdge(t, GetOrCreateArchetype(std::move(types)));
}

Entity EntityManager::AllocateEntity(Archetype* archetype) {
    int32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
        // Slots are reused in this order: ask for the record a few creations ahead, so a run of
        // them (a frame's shots and effects, played back) does not wait on each cold record.
        if (freeSlots_.size() >= SlotPrefetchAhead)
            __builtin_prefetch(&entities_[size_t(freeSlots_[freeSlots_.size() - SlotPrefetchAhead])], 1);
    } else {
        index = static_cast<int32_t>(entities_.size());
        entities_.emplace_back();
    }
    EntityInfo& info = entities_[size_t(index)];
    auto [chunk, slot] = archetype->AllocateSlot();
    info.archetype = archetype;
    info.chunk = chunk;
    info.index = slot;
    Entity e{index, info.version};
    chunk->Entities()[slot] = e;
    ++liveCount_;
    return e;
}

Entity EntityManager::CreateEntity() { return CreateEntity(std::span<const TypeIndex>{}); }

Entity EntityManager::CreateEntity(std::span<const TypeIndex> types) {
    return CreateEntity(GetOrCreateArchetype(std::vector<TypeIndex>(types.begin(), types.end())));
}

Entity EntityManager::CreateEntity(Archetype* archetype) {
    Entity e = AllocateEntity(archetype);
    const EntityInfo& info = entities_[size_t(e.Index)];
    for (int c = 0; c < archetype->ColumnCount(); ++c) {
        const TypeInfo& ti = TypeRegistry::Get(archetype->ColumnType(c));
        InitColumnValue(info.chunk->Column(c) + size_t(ti.size) * info.index, ti);
    }
    return e;
}

void EntityManager::ReleaseSlot(EntityInfo& info) {
    Archetype* a = info.archetype;
    for (int c : a->BufferColumns())
        detail::FreeBuffer(reinterpret_cast<BufferHeader*>(info.chunk->Column(c))[info.index],
                           TypeRegistry::Get(a->ColumnType(c)).elementSize);
    Entity moved = a->RemoveSlot(info.chunk, info.index);
    if (!moved.IsNull()) entities_[size_t(moved.Index)].index = info.index;
    info.archetype = nullptr;
    info.chunk = nullptr;
}

void EntityManager::DestroyEntity(Entity e) {
    if (!Info(e)) return;
    EntityInfo& info = entities_[size_t(e.Index)];
    for (TypeIndex t : info.archetype->ManagedTypes()) DropManaged(e.Index, t);
    info.archetype->NoteDestroyed();
    ReleaseSlot(info);
    ++info.version;
    freeSlots_.push_back(e.Index);
    --liveCount_;
}

void EntityManager::DestroyEntity(std::span<const Entity> entities) {
    // In the given order, which fixes the layout queries see and the order slots are reused in.
    // Deferring the hole fills (each moving row copied once, at the end) was tried and measured
    // slower: a second pass over every chunk touched costs more than the copies it saves.
    for (Entity e : entities) DestroyEntity(e);
}

bool EntityManager::Exists(Entity e) const { return Info(e) != nullptr; }

std::vector<Entity> EntityManager::GetAllEntities() const {
    std::vector<Entity> result;
    result.reserve(size_t(liveCount_));
    for (size_t i = 1; i < entities_.size(); ++i) {
        if (entities_[i].archetype) result.push_back(Entity{int32_t(i), entities_[i].version});
    }
    return result;
}

void EntityManager::MoveToArchetype(Entity e, EntityInfo& info, const ArchetypeEdge& edge) {
    Archetype* source = info.archetype;
    Archetype* target = edge.target;
    const ArchetypeMove& move = edge.move;
    Chunk* srcChunk = info.chunk;
    const size_t srcIndex = size_t(info.index);
    const size_t last = size_t(srcChunk->count - 1);
    auto [dstChunk, dstSlot] = target->AllocateSlot();
    const size_t dstIndex = size_t(dstSlot);
    std::byte* dst = dstChunk->data;
    std::byte* src = srcChunk->data;
    dstChunk->Entities()[dstIndex] = e;
    // Each source column in one pass: the value out (buffers move with their headers), then the
    // chunk's last entity's value into the hole (Archetype::RemoveSlot, with the columns known).
    const bool fill = srcIndex != last;
    for (const ArchetypeMove::SourceColumn& c : move.source) {
        std::byte* column = src + c.srcOffset;
        if (c.dstOffset != ArchetypeMove::Dropped)
            CopyColumnValue(dst + c.dstOffset + c.size * dstIndex, column + c.size * srcIndex, c.size);
        else if (c.freeElementSize)
            detail::FreeBuffer(*reinterpret_cast<BufferHeader*>(column + c.size * srcIndex), c.freeElementSize);
        if (fill) CopyColumnValue(column + c.size * srcIndex, column + c.size * last, c.size);
    }
    for (const ArchetypeMove::Fresh& c : move.fresh) {
        std::byte* value = dst + c.dstOffset + c.size * dstIndex;
        if (c.buffer)
            new (value) BufferHeader{};
        else if (c.value)
            CopyColumnValue(value, c.value, c.size);
        else
            std::memset(value, 0, c.size);
    }
    if (fill) {
        const Entity moved = srcChunk->Entities()[last];
        srcChunk->Entities()[srcIndex] = moved;
        entities_[size_t(moved.Index)].index = int(srcIndex);
    }
    source->RemoveTail(srcChunk, 1);
    info.archetype = target;
    info.chunk = dstChunk;
    info.index = int(dstIndex);
}

void EntityManager::AddComponentByNewEdge(Entity e, TypeIndex t) {
    const EntityInfo* info = Info(e);
    if (!info) return;
    Archetype* a = info->archetype;
    if (ArchetypeEdge* last = a->LastAddEdge(t)) return MoveToArchetype(e, entities_[size_t(e.Index)], *last);
    if (a->Has(t)) return;
    ArchetypeEdge& edge = AddEdge(a, t);
    a->SetLastAddEdge(t, &edge);
    MoveToArchetype(e, entities_[size_t(e.Index)], edge);
}

void EntityManager::RemoveComponentByNewEdge(Entity e, TypeIndex t) {
    const EntityInfo* info = Info(e);
    if (!info) return;
    Archetype* a = info->archetype;
    ArchetypeEdge* edge = a->LastRemoveEdge(t);
    if (!edge) {
        if (!a->Has(t)) return;
        edge = &RemoveEdge(a, t);
        a->SetLastRemoveEdge(t, edge);
    }
    if (!a->ManagedTypes().empty() && TypeRegistry::Get(t).isManaged) DropManaged(e.Index, t);
    MoveToArchetype(e, entities_[size_t(e.Index)], *edge);
}

void EntityManager::ChangeComponents(Entity e, std::span<const ComponentChange> changes) {
    if (!Info(e)) return;
    EntityInfo& info = entities_[size_t(e.Index)];
    Archetype* const source = info.archetype;
    Archetype* a = source;
    for (const ComponentChange& change : changes) {
        if (change.add) {
            if (!a->Has(change.type)) a = AddEdge(a, change.type).target;
        } else if (a->Has(change.type)) {
            if (TypeRegistry::Get(change.type).isManaged) DropManaged(e.Index, change.type);
            a = RemoveEdge(a, change.type).target;
        }
    }
    if (a == source) return;
    ArchetypeEdge* jump = source->JumpEdge(a);
    MoveToArchetype(e, info, jump ? *jump : source->SetJumpEdge(a));
}

void EntityManager::MoveAllEntities(Archetype* source, Archetype* target) {
    if (source == target) return;
    while (!source->Chunks().empty()) {
        Chunk* chunk = source->Chunks().back();
        while (chunk && chunk->count > 0) {
            auto run = target->AllocateSlots(chunk->count);
            int from = chunk->count - run.count;  // move the tail, so nothing needs filling in
            std::memcpy(run.chunk->Entities() + run.first, chunk->Entities() + from, sizeof(Entity) * size_t(run.count));
            for (int c = 0; c < target->ColumnCount(); ++c) {
                TypeIndex t = target->ColumnType(c);
                uint32_t size = target->ColumnSize(c);
                std::byte* dst = run.chunk->Column(c) + size_t(size) * run.first;
                int sc = source->ColumnOf(t);
                if (sc >= 0) {
                    std::memcpy(dst, chunk->Column(sc) + size_t(size) * from, size_t(size) * run.count);
                } else {
                    const TypeInfo& ti = TypeRegistry::Get(t);
                    for (int i = 0; i < run.count; ++i) InitColumnValue(dst + size_t(size) * i, ti);
                }
            }
            for (int c = 0; c < source->ColumnCount(); ++c) {
                const TypeInfo& ti = TypeRegistry::Get(source->ColumnType(c));
                if (!ti.isBuffer || target->ColumnOf(source->ColumnType(c)) >= 0) continue;
                for (int i = 0; i < run.count; ++i)
                    detail::FreeBuffer(*reinterpret_cast<BufferHeader*>(chunk->Column(c) + size_t(ti.size) * (from + i)),
                                       ti.elementSize);
            }
            for (int i = 0; i < run.count; ++i) {
                EntityInfo& info = entities_[size_t(run.chunk->Entities()[run.first + i].Index)];
                info.archetype = target;
                info.chunk = run.chunk;
                info.index = run.first + i;
            }
            bool last = chunk->count == run.count;
            source->RemoveTail(chunk, run.count);
            if (last) chunk = nullptr;
        }
    }
}

void EntityManager::AddComponent(const EntityQuery& query, TypeIndex t) {
    // A copy, kept for its capacity: the moves may make archetypes the query would match.
    std::vector<Archetype*>& sources = querySources_;
    sources = query.MatchingArchetypes();
    for (Archetype* a : sources) MoveAllEntities(a, WithType(a, t));
}

void EntityManager::RemoveComponent(const EntityQuery& query, TypeIndex t) {
    std::vector<Archetype*>& sources = querySources_;
    sources = query.MatchingArchetypes();
    for (Archetype* a : sources) {
        Archetype* target = WithoutType(a, t);
        if (target == a) continue;
        if (TypeRegistry::Get(t).isManaged)
            for (Chunk* chunk : a->Chunks())
                for (int i = 0; i < chunk->count; ++i) DropManaged(chunk->Entities()[i].Index, t);
        MoveAllEntities(a, target);
    }
}

const ArchetypeClone& EntityManager::ClonePlanOf(Archetype* source) {
    if (const ArchetypeClone* plan = source->ClonePlan()) return *plan;
    return source->SetClonePlan(WithoutType(source, ComponentType<Prefab>::Index()));
}

Entity EntityManager::CloneEntity(Entity source, const ArchetypeClone& plan) {
    const Entity e = TakeClone(plan);
    CopyCloneValues(e, source, plan);
    return e;
}

Entity EntityManager::TakeClone(const ArchetypeClone& plan) {
    Entity e = AllocateEntity(plan.target);
    // The companions' slots now, since taking one may grow its store; their objects come with
    // the values.
    for (TypeIndex t : plan.target->ManagedTypes()) ManagedSlotFor(e.Index, t);
    return e;
}

void EntityManager::CopyCloneValues(Entity copy, Entity source, const ArchetypeClone& plan) {
    const EntityInfo& src = entities_[size_t(source.Index)];
    const EntityInfo& dst = entities_[size_t(copy.Index)];
    std::byte* const to = dst.chunk->data;
    const std::byte* const from = src.chunk->data;
    const size_t dstIndex = size_t(dst.index), srcIndex = size_t(src.index);
    for (const ArchetypeClone::Column& c : plan.columns) {
        std::byte* value = to + c.dstOffset + c.size * dstIndex;
        const std::byte* original = from + c.srcOffset + c.size * srcIndex;
        if (c.buffer)
            detail::CopyBuffer(*reinterpret_cast<BufferHeader*>(value), *reinterpret_cast<const BufferHeader*>(original),
                               c.elementSize);
        else
            CopyColumnValue(value, original, c.size);
    }
    // Companion objects are copied, one new object each (they are real objects, not values),
    // straight into the slots TakeClone took: no count taken on the template's object on the way.
    for (TypeIndex t : plan.target->ManagedTypes()) {
        const ManagedSlot* original = FindManaged(source.Index, t);
        if (!original) continue;
        ManagedSlot& slot = ManagedStoreFor(t).slots[size_t(copy.Index)];
        slot.object = original->clone ? original->clone(original->object) : original->object;
        slot.clone = original->clone;
    }
}

template <class Remap>
void EntityManager::RemapReferences(Entity copy, const ArchetypeClone& plan, Remap&& remap) const {
    const EntityInfo& info = entities_[size_t(copy.Index)];
    for (const ArchetypeClone::References& r : plan.references) {
        std::byte* value = info.chunk->data + r.dstOffset + size_t(r.size) * size_t(info.index);
        if (r.buffer) {
            auto* header = reinterpret_cast<BufferHeader*>(value);
            for (int i = 0; i < header->length; ++i)
                for (uint32_t off : r.entityOffsets) remap(*reinterpret_cast<Entity*>(header->data + size_t(i) * r.elementSize + off));
        } else {
            for (uint32_t off : r.entityOffsets) remap(*reinterpret_cast<Entity*>(value + off));
        }
    }
}

bool EntityManager::IsSingleTemplate(Entity original) const {
    const auto linked = GetBuffer<LinkedEntityGroup>(original);
    return !linked.IsCreated() || linked.IsEmpty() || (linked.Length() == 1 && linked[0].Value == original);
}

Entity EntityManager::TakeInstance(Entity original) {
    if (!Exists(original) || !IsSingleTemplate(original)) return Entity::Null();
    return TakeClone(ClonePlanOf(entities_[size_t(original.Index)].archetype));
}

void EntityManager::FillInstance(Entity copy, Entity original) {
    const ArchetypeClone& plan = *entities_[size_t(original.Index)].archetype->ClonePlan();
    CopyCloneValues(copy, original, plan);
    RemapReferences(copy, plan, [&](Entity& ref) {
        if (ref == original) ref = copy;
    });
}

Entity EntityManager::Instantiate(Entity original) {
    if (!Exists(original)) return Entity::Null();
    // Most templates (a shell, an effect, a sound) are one entity, alone in its group or with no
    // group: one copy, whose references to the original now point at itself.
    if (IsSingleTemplate(original)) {
        const Entity copy = TakeInstance(original);
        FillInstance(copy, original);
        return copy;
    }
    const auto linked = GetBuffer<LinkedEntityGroup>(original);
    // The lists are kept between calls for their capacity: units are instantiated many at a time.
    std::vector<Entity>& group = instantiateGroup_;
    group.clear();
    for (const auto& member : linked) group.push_back(member.Value);
    // original -> copy, sorted by original for the remapping.
    std::vector<std::pair<Entity, Entity>>& map = instantiateMap_;
    map.clear();
    std::vector<Entity>& copies = instantiateCopies_;
    copies.clear();
    std::vector<const ArchetypeClone*>& copyPlans = instantiatePlans_;
    copyPlans.clear();
    for (Entity member : group) {
        if (!Exists(member)) continue;
        const ArchetypeClone& plan = ClonePlanOf(entities_[size_t(member.Index)].archetype);
        Entity copy = CloneEntity(member, plan);
        map.emplace_back(member, copy);
        copies.push_back(copy);
        copyPlans.push_back(&plan);
    }
    // Stable, so a member listed twice maps to its first copy, as a map keeping its first entry
    // would; an insertion sort, since groups are small and it needs no buffer.
    for (size_t i = 1; i < map.size(); ++i)
        for (size_t j = i; j > 0 && map[j].first < map[j - 1].first; --j) std::swap(map[j], map[j - 1]);
    auto remap = [&](Entity& ref) {
        auto it = std::lower_bound(map.begin(), map.end(), ref, [](const auto& m, Entity e) { return m.first < e; });
        if (it != map.end() && it->first == ref) ref = it->second;
    };
    for (size_t k = 0; k < copies.size(); ++k) RemapReferences(copies[k], *copyPlans[k], remap);
    return copies.empty() ? Entity::Null() : copies.front();
}

EntityQuery EntityManager::CreateEntityQuery(const EntityQueryDesc& desc) { return EntityQuery(this, desc); }

}  // namespace eng
