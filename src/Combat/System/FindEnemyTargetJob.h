#pragma once
#include <vector>

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// Per weapon: keep a live target within reach, else take the nearest enemy within reach,
// preferring the weapon's preferred unit kind. A weapon whose line to a kept target is blocked by
// a wreck or a friend takes the nearest enemy within reach that it has a clear line to, by the
// same preference, and keeps its target when there is none.
struct FindEnemyTargetJob {
    SpatialComponent spatial;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::ComponentLookup<UnitComponent> unitEntities;
    // For the clear-line test of a blocked weapon; without a world every line is clear.
    const eng::PhysicsWorld* physicsWorld = nullptr;

    // What the grid searches need of a snapshot entry, looked up once per update for all weapons.
    struct EntryFacts {
        bool owned;  // alive, with an owner
        CountryOwner owner;
        bool unit;
        UnitType type;
    };
    // Per snapshot entry, from Describe; without them each candidate is looked up where it is met.
    const EntryFacts* facts = nullptr;
    // Fills `out` with the facts of every snapshot entry, in parallel blocks, straight from the
    // entries' chunks.
    static void Describe(const SpatialComponent& spatial, const eng::EntityManager& em, std::vector<EntryFacts>& out);
    // The same by blocks, for a pass that runs them among other work: `out` holds an entry per
    // snapshot entry, and each block fills its own.
    static constexpr int32_t DescribeBlockSize = 1024;
    static int DescribeBlocks(const SpatialComponent& spatial);
    static void DescribeBlock(const SpatialComponent& spatial, const eng::EntityManager& em, EntryFacts* out, int block);

    // One enemy within reach of a blocked weapon, while its clear lines are tested nearest first.
    struct Candidate {
        float distance;
        int32_t index;
        bool preferred;
    };
    // Per worker slot, the candidate list of ChooseClearNearby, which the system gives room for every
    // snapshot entry before the job runs, so a worker's first blocked weapon late in a battle
    // allocates nothing. Without them each thread keeps a list of its own.
    struct alignas(64) CandidateList {  // a cache line of its own: filled candidate by candidate
        std::vector<Candidate> list;
    };
    CandidateList* candidatesByWorker = nullptr;
    // Room in the first `workers` lists for every entry of the snapshot.
    static void ReserveCandidates(const SpatialComponent& spatial, std::vector<CandidateList>& byWorker, int workers);

    // `target`: the world matrix of the weapon's target, null when it has none or it is dead.
    void Execute(const eng::LocalToWorld& transform, const OwnerComponent& owner, WeaponComponent& weapon,
                 const eng::LocalToWorld* target) {
        Search(transform, owner, weapon, Keeps(transform.Position(), weapon, target));
    }
    // Execute's work once Keeps has been answered: only a weapon that does not keep its target, or
    // whose line to it is blocked, searches.
    static bool Searches(const WeaponComponent& weapon, bool keeps) { return !keeps || weapon.lineOfFireBlocked; }
    void Search(const eng::LocalToWorld& transform, const OwnerComponent& owner, WeaponComponent& weapon, bool keeps);
    // The world matrix of the weapon's target while it lives, else null.
    const eng::LocalToWorld* LiveTarget(const WeaponComponent& weapon) const;

    // The choice from a sphere query's candidate list, in list order (the reference behaviour).
    eng::Entity ChooseFrom(const EntityWithDistanceArray& candidates, const OwnerComponent& owner,
                           const WeaponComponent& weapon) const;
    // The same choice through the snapshot's grid, without building the list.
    eng::Entity ChooseNearby(const eng::float3& position, const OwnerComponent& owner,
                             const WeaponComponent& weapon) const;
    // The choice of a blocked weapon from the candidate list: only enemies with a clear line count
    // (the reference behaviour; it tests the line of every candidate).
    eng::Entity ChooseClearFrom(const EntityWithDistanceArray& candidates, const eng::LocalToWorld& transform,
                                const OwnerComponent& owner, const WeaponComponent& weapon) const;
    // The same choice through the grid, testing lines nearest first and stopping at the first clear one.
    eng::Entity ChooseClearNearby(const eng::LocalToWorld& transform, const OwnerComponent& owner,
                                  const WeaponComponent& weapon) const;
    // True when the target (from LiveTarget) stays: alive and strictly within reach.
    static bool Keeps(const eng::float3& position, const WeaponComponent& weapon, const eng::LocalToWorld* target);
    // Whether the weapon, turned towards `candidate`, could fire at it: the ray from the muzzle to
    // the aim point meets nothing, or first meets a live body of another side.
    bool HasClearLine(const eng::LocalToWorld& transform, const OwnerComponent& owner, const WeaponComponent& weapon,
                      eng::Entity candidate) const;

private:
    bool IsLiveEnemy(eng::Entity e, const OwnerComponent& owner) const;
    bool IsPreferred(eng::Entity e, const WeaponComponent& weapon) const;
    // The same two tests of snapshot entry i, through the facts when there are some.
    bool IsLiveEnemyAt(int32_t i, const OwnerComponent& owner) const;
    bool IsPreferredAt(int32_t i, const WeaponComponent& weapon) const;
    // Calls visit(index, distance) for each live enemy entry within `radius` of `center`.
    template <class Visit>
    void ForEachEnemyWithin(const eng::float3& center, float radius, const OwnerComponent& owner, Visit visit) const;
    template <class Accept>
    eng::Entity PickFrom(const EntityWithDistanceArray& candidates, const OwnerComponent& owner,
                         const WeaponComponent& weapon, Accept accept) const;
};
