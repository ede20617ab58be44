#include "Movement/MovementTargetCandidates.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void MovementTargetCandidates::Build(const SpatialComponent& spatial,
                                     const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
                                     const eng::ComponentLookup<DeadTag>& deadEntities,
                                     const eng::ComponentLookup<OwnerComponent>& entitiesWithOwners) {
    struct Entry {
        CountryOwner owner;
        int32_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(spatial.entities.length));
    for (int32_t i = 0; i < spatial.entities.length; ++i) {
        eng::Entity e = spatial.entities[i];
        OwnerComponent owner;
        if (deadEntities.HasComponent(e) || !entitiesWithOwners.TryGetComponent(e, owner) ||
            !entitiesWithPositions.HasComponent(e))
            continue;
        entries.push_back({owner.owner, i});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return int32_t(a.owner) < int32_t(b.owner); });

    entities_.clear();
    positions_.clear();
    runs_.clear();
    for (const Entry& entry : entries) {
        if (runs_.empty() || runs_.back().owner != entry.owner)
            runs_.push_back({entry.owner, int32_t(entities_.size()), int32_t(entities_.size())});
        entities_.push_back(spatial.entities[entry.index]);
        positions_.push_back(spatial.positions[entry.index]);
        ++runs_.back().end;
    }
}

eng::Entity MovementTargetCandidates::FindNearest(const eng::float3& position, CountryOwner owner) const {
    eng::Entity best;
    float bestDistance = INFINITY;
    bool found = false;
    for (const OwnerRun& run : runs_) {
        if (run.owner == owner) continue;
        for (int32_t i = run.begin; i < run.end; ++i) {
            float d = SpatialComponent::Distance(position, positions_[size_t(i)]);
            // The nearest-first order puts NaN distances ahead of every other.
            if (std::isnan(d)) return entities_[size_t(i)];
            if (!found || d < bestDistance) {
                best = entities_[size_t(i)];
                bestDistance = d;
                found = true;
            }
        }
    }
    return best;
}
