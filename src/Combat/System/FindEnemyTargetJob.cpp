#include "Combat/System/FindEnemyTargetJob.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/ecs/JobSystem.h"
#include "engine/ecs/ThreadPool.h"

#include "Constants/Constants.h"

using eng::float3;

bool FindEnemyTargetJob::IsLiveEnemy(eng::Entity e, const OwnerComponent& owner) const {
    if (deadEntities.HasComponent(e)) return false;
    const OwnerComponent* other = entitiesWithOwners.TryGetPtr(e);
    return other && other->owner != owner.owner;
}

bool FindEnemyTargetJob::IsPreferred(eng::Entity e, const WeaponComponent& weapon) const {
    const UnitComponent* unit = unitEntities.TryGetPtr(e);
    return unit && unit->type == weapon.prioritizedEnemyType;
}

bool FindEnemyTargetJob::IsLiveEnemyAt(int32_t i, const OwnerComponent& owner) const {
    if (!facts) return IsLiveEnemy(spatial.entities[i], owner);
    return facts[i].owned && facts[i].owner != owner.owner;
}

bool FindEnemyTargetJob::IsPreferredAt(int32_t i, const WeaponComponent& weapon) const {
    if (!facts) return IsPreferred(spatial.entities[i], weapon);
    return facts[i].unit && facts[i].type == weapon.prioritizedEnemyType;
}

int FindEnemyTargetJob::DescribeBlocks(const SpatialComponent& spatial) {
    return (spatial.entities.length + DescribeBlockSize - 1) / DescribeBlockSize;
}

void FindEnemyTargetJob::Describe(const SpatialComponent& spatial, const eng::EntityManager& em,
                                  std::vector<EntryFacts>& out) {
    out.resize(size_t(spatial.entities.length));
    struct Pass {
        const SpatialComponent* spatial;
        const eng::EntityManager* em;
        EntryFacts* out;
    } pass{&spatial, &em, out.data()};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor(DescribeBlocks(spatial), [p](int b) { DescribeBlock(*p->spatial, *p->em, p->out, b); });
}

void FindEnemyTargetJob::DescribeBlock(const SpatialComponent& spatial, const eng::EntityManager& em, EntryFacts* out,
                                       int block) {
    // Neighbouring entries are mostly of one archetype: its columns are looked up once per run.
    const eng::Archetype* archetype = nullptr;
    bool dead = false;
    int ownerColumn = -1, unitColumn = -1;
    const int32_t begin = block * DescribeBlockSize;
    const int32_t end = std::min(spatial.entities.length, begin + DescribeBlockSize);
    // The entries' records lie scattered: asked for ahead, their misses overlap.
    constexpr int32_t Ahead = 16;
    for (int32_t i = begin; i < std::min(end, begin + Ahead); ++i) em.PrefetchInfo(spatial.entities[i]);
    for (int32_t i = begin; i < end; ++i) {
        if (i + Ahead < end) em.PrefetchInfo(spatial.entities[i + Ahead]);
        const eng::EntityManager::EntityInfo* info = em.Info(spatial.entities[i]);
        if (!info) {
            out[i] = {false, CountryOwner{}, false, UnitType{}};
            continue;
        }
        if (info->archetype != archetype) {
            archetype = info->archetype;
            dead = archetype->Has(eng::ComponentType<DeadTag>::Index());
            ownerColumn = archetype->ColumnOf(eng::ComponentType<OwnerComponent>::Index());
            unitColumn = archetype->ColumnOf(eng::ComponentType<UnitComponent>::Index());
        }
        const OwnerComponent* owner =
            dead || ownerColumn < 0
                ? nullptr
                : reinterpret_cast<const OwnerComponent*>(info->chunk->Column(ownerColumn)) + info->index;
        const UnitComponent* unit =
            unitColumn < 0 ? nullptr : reinterpret_cast<const UnitComponent*>(info->chunk->Column(unitColumn)) + info->index;
        out[i] = {owner != nullptr, owner ? owner->owner : CountryOwner{}, unit != nullptr, unit ? unit->type : UnitType{}};
    }
}

const eng::LocalToWorld* FindEnemyTargetJob::LiveTarget(const WeaponComponent& weapon) const {
    const eng::LocalToWorld* target = entitiesWithPositions.TryGetPtr(weapon.TargetEnemy);
    return target && !deadEntities.HasComponent(weapon.TargetEnemy) ? target : nullptr;
}

bool FindEnemyTargetJob::Keeps(const eng::float3& position, const WeaponComponent& weapon,
                               const eng::LocalToWorld* target) {
    if (!target) return false;
    return SpatialComponent::Distance(position, target->Position()) < weapon.attackDistance;
}

// The literal choice over a nearest-first list: the preferred kind first, then any enemy that
// `accept` takes; strictly smaller only, so the first in list order wins ties.
template <class Accept>
eng::Entity FindEnemyTargetJob::PickFrom(const EntityWithDistanceArray& candidates, const OwnerComponent& owner,
                                         const WeaponComponent& weapon, Accept accept) const {
    auto pass = [&](bool preferredOnly) {
        eng::Entity chosen = eng::Entity::Null();
        float best = std::numeric_limits<float>::infinity();
        bool found = false;
        for (size_t i = 0; i < candidates.entities.size(); ++i) {
            eng::Entity e = candidates.entities[i];
            if (!IsLiveEnemy(e, owner) || (preferredOnly && !IsPreferred(e, weapon))) continue;
            if (!accept(e)) continue;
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

eng::Entity FindEnemyTargetJob::ChooseFrom(const EntityWithDistanceArray& candidates, const OwnerComponent& owner,
                                           const WeaponComponent& weapon) const {
    return PickFrom(candidates, owner, weapon, [](eng::Entity) { return true; });
}

template <class Visit>
void FindEnemyTargetJob::ForEachEnemyWithin(const eng::float3& center, float radius, const OwnerComponent& owner,
                                            Visit visit) const {
    // The entries SpatialComponent::ForEachWithin visits, with their distances, less friends and the
    // dead: the side is tested first, from one small fact, and spares their distances.
    auto test = [&](int32_t i) {
        if (!IsLiveEnemyAt(i, owner)) return;
        const float d = SpatialComponent::Distance(spatial.positions[i], center);
        if (d <= radius) visit(i, d);
    };
    const SpatialGrid& grid = spatial.grid;
    // A row of cells lists its entries in a row, but their facts and positions lie scattered:
    // asked for a few entries ahead, their misses overlap.
    auto run = [&](int32_t begin, int32_t end) {
        const int32_t onGrid = grid.cellEntries.length;
        if (begin >= onGrid) {
            for (int32_t k = begin; k < end; ++k) test(grid.outside[k - onGrid]);
            return;
        }
        constexpr int32_t Ahead = 8;
        const int32_t* cells = grid.cellEntries.begin();
        for (int32_t k = begin; k < end; ++k) {
            if (k + Ahead < end) {
                const int32_t j = cells[k + Ahead];
                if (facts) __builtin_prefetch(facts + j);
                __builtin_prefetch(spatial.positions.begin() + j);
            }
            test(cells[k]);
        }
    };
    if (!grid.ForEachCandidateSlots(center, radius, spatial.positions.length, run))
        for (int32_t i = 0; i < spatial.positions.length; ++i) test(i);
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
    ForEachEnemyWithin(position, weapon.attackDistance, owner, [&](int32_t i, float d) {
        general.Offer(i, d);
        if (hasPreference && IsPreferredAt(i, weapon)) preferred.Offer(i, d);
    });
    if (preferred.index >= 0) return spatial.entities[preferred.index];
    if (general.index >= 0) return spatial.entities[general.index];
    return eng::Entity::Null();
}

bool FindEnemyTargetJob::HasClearLine(const eng::LocalToWorld& transform, const OwnerComponent& owner,
                                      const WeaponComponent& weapon, eng::Entity candidate) const {
    const eng::LocalToWorld* target = entitiesWithPositions.TryGetPtr(candidate);
    if (!target) return false;
    const float3 aim = target->Position() + float3(0, Constants::defaltSizeOffset, 0);
    const float3 muzzle = weapon.MuzzleFacing(transform.Position(), transform.Forward(), aim);
    eng::RaycastHit hit;
    if (!physicsWorld || !physicsWorld->CastRay(eng::RaycastInput{muzzle, aim}, hit)) return true;
    if (deadEntities.HasComponent(hit.Entity)) return false;
    const OwnerComponent* hitOwner = entitiesWithOwners.TryGetPtr(hit.Entity);
    return hitOwner && hitOwner->owner != owner.owner;
}

eng::Entity FindEnemyTargetJob::ChooseClearFrom(const EntityWithDistanceArray& candidates,
                                                const eng::LocalToWorld& transform, const OwnerComponent& owner,
                                                const WeaponComponent& weapon) const {
    return PickFrom(candidates, owner, weapon,
                    [&](eng::Entity e) { return HasClearLine(transform, owner, weapon, e); });
}

eng::Entity FindEnemyTargetJob::ChooseClearNearby(const eng::LocalToWorld& transform, const OwnerComponent& owner,
                                                  const WeaponComponent& weapon) const {
    static thread_local std::vector<Candidate> ownList;
    std::vector<Candidate>& candidates =
        candidatesByWorker ? candidatesByWorker[eng::ThreadPool::CurrentWorkerIndex()].list : ownList;
    candidates.clear();
    // Room for every spatial object at once, so a thread's list never grows by doubling mid-battle.
    if (candidates.capacity() < size_t(spatial.positions.length)) candidates.reserve(size_t(spatial.positions.length));
    const bool hasPreference = weapon.prioritizedEnemyType != UnitType::Unknown;
    ForEachEnemyWithin(transform.Position(), weapon.attackDistance, owner, [&](int32_t i, float d) {
        candidates.push_back({d, i, hasPreference && IsPreferredAt(i, weapon)});
    });
    // Nearest first, the earlier snapshot entry on equal distances: the first clear one in this
    // order is what a pass in list order with strict replacement picks among the clear ones.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.index < b.index;
    });
    // The preferred kind first; the general pass then needs to try only the others.
    for (bool preferredPass : {true, false}) {
        if (preferredPass && !hasPreference) continue;
        for (const Candidate& c : candidates) {
            if (c.preferred != preferredPass) continue;
            eng::Entity e = spatial.entities[c.index];
            if (HasClearLine(transform, owner, weapon, e)) return e;
        }
    }
    return eng::Entity::Null();
}

void FindEnemyTargetJob::ReserveCandidates(const SpatialComponent& spatial, std::vector<CandidateList>& byWorker,
                                           int workers) {
    if (byWorker.size() < size_t(workers)) byWorker.resize(size_t(workers));
    for (int w = 0; w < workers; ++w)
        if (byWorker[size_t(w)].list.capacity() < size_t(spatial.positions.length))
            byWorker[size_t(w)].list.reserve(size_t(spatial.positions.length));
}

void FindEnemyTargetJob::Search(const eng::LocalToWorld& transform, const OwnerComponent& owner,
                                WeaponComponent& weapon, bool keeps) {
    const eng::float3 position = transform.Position();
    if (keeps) {
        // A kept target that a wreck or a friend hides gives way to an enemy in the open.
        if (!weapon.lineOfFireBlocked) return;
        eng::Entity clear = ChooseClearNearby(transform, owner, weapon);
        if (!clear.IsNull() && clear != weapon.TargetEnemy) {
            weapon.TargetEnemy = clear;
            // The new target is in the open: nothing holds this weapon back any more.
            weapon.lineOfFireBlocked = false;
        }
        return;
    }
    // With no enemy in reach the old target stays, even one that has moved out of reach.
    eng::Entity chosen = ChooseNearby(position, owner, weapon);
    if (!chosen.IsNull()) weapon.TargetEnemy = chosen;
}
