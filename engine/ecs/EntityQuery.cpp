#include "engine/ecs/EntityQuery.h"

#include <cassert>

namespace eng {

bool EntityQuery::Matches(const Archetype& a) const {
    if (a.IsPrefab() && desc_.options != EntityQueryOptions::IncludePrefab) return false;
    for (TypeIndex t : desc_.all)
        if (!a.Has(t)) return false;
    for (TypeIndex t : desc_.none)
        if (a.Has(t)) return false;
    if (!desc_.any.empty()) {
        bool found = false;
        for (TypeIndex t : desc_.any) found = found || a.Has(t);
        if (!found) return false;
    }
    return true;
}

const std::vector<Archetype*>& EntityQuery::MatchingArchetypes() const {
    // Archetypes are never destroyed, so only the newly created ones need testing.
    const auto& all = manager_->Archetypes();
    // Room from the first scan for every archetype the manager has room for (those made ahead
    // included), so one reached mid-battle does not grow the list.
    if (scanned_ == 0) matches_.reserve(all.capacity());
    for (; scanned_ < all.size(); ++scanned_) {
        if (Matches(*all[scanned_])) matches_.push_back(all[scanned_]);
    }
    return matches_;
}

int EntityQuery::CalculateEntityCount() const {
    int count = 0;
    for (Archetype* a : MatchingArchetypes()) count += a->EntityCount();
    return count;
}

std::vector<Entity> EntityQuery::ToEntityArray() const {
    std::vector<Entity> result;
    result.reserve(size_t(CalculateEntityCount()));
    ForEachChunk([&](Chunk& chunk, int) { result.insert(result.end(), chunk.Entities(), chunk.Entities() + chunk.count); });
    return result;
}

Entity EntityQuery::GetSingletonEntity() const {
    Entity found = Entity::Null();
    int count = 0;
    ForEachChunk([&](Chunk& chunk, int) {
        if (chunk.count > 0 && count == 0) found = chunk.Entities()[0];
        count += chunk.count;
    });
    assert(count == 1 && "a singleton query must match exactly one entity");
    return found;
}

}  // namespace eng
