#pragma once
#include <vector>

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/System/AttackEnemyJob.h"
#include "Combat/System/FindEnemyTargetJob.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "Spatial System/SpatialSystem.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Every living weapon fires at its current target if it may, then keeps or picks a target.
class CombatSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;
    using UpdateAfter = eng::TypeList<SpatialSystem>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    // Fires every weapon that may and notes the weapons with a target to find, with the snapshot's
    // facts for finding taken in the same pass. Returns how many weapons fired or could have: the
    // shots' slots filled.
    int FireAndDescribe(AttackEnemyJob& attack, FindEnemyTargetJob& find);
    // Makes the shots fired among the first `firing` sort keys, then finds the noted weapons'
    // targets while the shots' values are written.
    void MakeShotsThenFind(FindEnemyTargetJob& find, int firing);
    static constexpr int ShotsPerFill = 4;
    // The order of pass two's tasks, each kind spread evenly (see MakeShotsThenFind).
    static void SpreadEvenly(int fills, int blocked, int open, std::vector<int>& out);

    eng::EntityQuery AttackJobQuery;
    eng::EntityQuery FindTargetQuery;
    eng::EntityQuery spatialQuery;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::ComponentLookup<UnitComponent> unitEntities;
    // The weapons cut into batches for the workers, kept between frames for its capacity.
    struct WeaponBatch {
        eng::Chunk* chunk;
        int attackFirst;  // the chunk's first sort key in the firing query; -1: it does not fire
        int begin, end;
        int first;     // the batch's first place in the target query: its notes start there
        int searches;  // how many of its weapons have a target to find
    };
    // A weapon with a target to find, noted by firing.
    struct WeaponSearch {
        const eng::LocalToWorld* transform;
        const OwnerComponent* owner;
        WeaponComponent* weapon;
        bool keeps;  // FindEnemyTargetJob::Keeps
    };
    std::vector<WeaponSearch> searches;  // per weapon of the target query, kept for its capacity
    std::vector<WeaponSearch> queued;    // the noted weapons, blocked ones first
    std::vector<int> tasks;              // pass two's order: searches (places in queued) and fills
    std::vector<WeaponBatch> batches;
    std::vector<FindEnemyTargetJob::EntryFacts> entryFacts;  // per snapshot entry, refilled each update
    std::vector<FindEnemyTargetJob::CandidateList> candidatesByWorker;  // see FindEnemyTargetJob
    std::vector<AttackEnemyJob::Shot> shots;                  // per firing sort key, kept for its capacity
    std::vector<AttackEnemyJob::Shot*> fired;                 // this update's shots, in sort-key order
};
