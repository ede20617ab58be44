#include "Combat/System/FindEnemyTargetJob.h"

#include <limits>

bool FindEnemyTargetJob::IsLiveEnemy(eng::Entity e, const OwnerComponent& owner) const {
    if (deadEntities.HasComponent(e)) return false;
    OwnerComponent other;
    return entitiesWithOwners.TryGetComponent(e, other) && other.owner != owner.owner;
}

bool FindEnemyTargetJob::IsPreferred(eng::Entity e, const WeaponComponent& weapon) const {
    UnitComponent unit;
    return unitEntities.TryGetComponent(e, unit) && unit.type == weapon.prioritizedEnemyType;
}

bool FindEnemyTargetJob::Keeps(const eng::float3& position, const WeaponComponent& weapon) const {
    eng::LocalToWorld target;
    if (!entitiesWithPositions.TryGetComponent(weapon.TargetEnemy, target) ||
        deadEntities.HasComponent(weapon.TargetEnemy))
        return false;
    return SpatialComponent::Distance(position, target.Position()) < weapon.attackDistance;
}

eng::Entity FindEnemyTargetJob::ChooseFrom(const EntityWithDistanceArray& candidates, const OwnerComponent& owner,
                                           const WeaponComponent& weapon) const {
    auto pass = [&](bool preferredOnly) {
        eng::Entity chosen = eng::Entity::Null();
        float best = std::numeric_limits<float>::infinity();
        bool found = false;
        for (size_t i = 0; i < candidates.entities.size(); ++i) {
            eng::Entity e = candidates.entities[i];
            if (!IsLiveEnemy(e, owner) || (preferredOnly && !IsPreferred(e, weapon))) continue;
            // Strictly smaller only: the first in list order wins ties.
            if (!found || candidates.distances[i] < best) {
                chosen = e;
                best = candidates.distances[i];
                found = true;
            }
        }
        return chosen;
    };
    if (weapon.prioritizedEnemyType != UnitType::Unknown) {
        eng::Entity preferred = pass(true);
        if (!preferred.IsNull()) return preferred;
    }
    return pass(false);
}

eng::Entity FindEnemyTargetJob::ChooseNearby(const eng::float3& position, const OwnerComponent& owner,
                                             const WeaponComponent& weapon) const {
    // The least (distance, snapshot index) is what a pass in snapshot order with strict
    // replacement picks, so visiting the grid's cells in any order gives the same choice.
    struct Best {
        int32_t index = -1;
        float distance = 0;
        void Offer(int32_t i, float d) {
            if (index < 0 || d < distance || (d == distance && i < index)) index = i, distance = d;
        }
    };
    Best preferred, general;
    const bool hasPreference = weapon.prioritizedEnemyType != UnitType::Unknown;
    spatial.ForEachWithin(position, weapon.attackDistance, [&](int32_t i, float d) {
        eng::Entity e = spatial.entities[i];
        if (!IsLiveEnemy(e, owner)) return;
        general.Offer(i, d);
        if (hasPreference && IsPreferred(e, weapon)) preferred.Offer(i, d);
    });
    if (preferred.index >= 0) return spatial.entities[preferred.index];
    if (general.index >= 0) return spatial.entities[general.index];
    return eng::Entity::Null();
}

void FindEnemyTargetJob::Execute(const eng::LocalToWorld& transform, const OwnerComponent& owner,
                                 WeaponComponent& weapon) {
    const eng::float3 position = transform.Position();
    if (Keeps(position, weapon)) return;
    // With no enemy in reach the old target stays, even one that has moved out of reach.
    eng::Entity chosen = ChooseNearby(position, owner, weapon);
    if (!chosen.IsNull()) weapon.TargetEnemy = chosen;
}
