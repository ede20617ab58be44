#include "Combat/System/CombatSystem.h"

#include <algorithm>

#include "Combat/RotationComponent.h"
#include "Combat/System/AttackEnemyJob.h"
#include "Combat/System/FindEnemyTargetJob.h"
#include "Combat/WeaponComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/JobSystem.h"
#include "engine/physics/Physics.h"

void CombatSystem::OnCreate() {
    auto& em = GetEntityManager();
    AttackJobQuery = eng::QueryBuilder()
                         .WithAllRW<RotationComponent, WeaponComponent>()
                         .WithAll<eng::LocalToWorld, OwnerComponent>()
                         .WithNone<DeadTag>()
                         .Build(em);
    FindTargetQuery = eng::QueryBuilder()
                          .WithAllRW<WeaponComponent>()
                          .WithAll<eng::LocalToWorld, OwnerComponent>()
                          .WithNone<DeadTag>()
                          .Build(em);
    spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalToWorld>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    entitiesWithOwners = eng::ComponentLookup<OwnerComponent>(em);
    unitEntities = eng::ComponentLookup<UnitComponent>(em);
}

void CombatSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithPositions.Update(em);
    deadEntities.Update(em);
    entitiesWithOwners.Update(em);
    unitEntities.Update(em);

    SpatialComponent spatial = spatialQuery.HasSingleton() ? spatialQuery.GetSingleton<SpatialComponent>()
                                                           : SpatialComponent{};
    const eng::PhysicsWorld& physicsWorld = eng::GetPhysicsWorld(GetWorld());

    AttackEnemyJob attack{Time().DeltaTime, deadEntities, entitiesWithOwners, &physicsWorld};
    // Blocked weapons test their new lines against the same physics world firing used.
    FindEnemyTargetJob find{spatial, entitiesWithPositions, deadEntities, entitiesWithOwners, unitEntities,
                            &physicsWorld};
    FindEnemyTargetJob::ReserveCandidates(spatial, candidatesByWorker, eng::JobSystem::WorkerCount());
    find.candidatesByWorker = candidatesByWorker.data();
    const int firing = FireAndDescribe(attack, find);
    MakeShotsThenFind(find, firing);
}

int CombatSystem::FireAndDescribe(AttackEnemyJob& attack, FindEnemyTargetJob& find) {
    // Firing writes only the weapon's own aim and weapon state, and target finding reads only
    // other entities' state besides its own weapon: so all weapons fire first, and those that then
    // have something to find are noted for the second pass. A new target is first fired at next
    // frame. A weapon that cannot turn only looks for targets; the sort key of a weapon that fires
    // is its place in the firing query. Nothing that firing does changes who is alive, whose or of
    // what kind until its shots are made: the snapshot's facts for target finding are taken in
    // the same pass.
    const eng::EntityManager& em = GetEntityManager();
    entryFacts.resize(size_t(find.spatial.entities.length));
    find.facts = entryFacts.data();
    const int describeBlocks = FindEnemyTargetJob::DescribeBlocks(find.spatial);
    const int total = FindTargetQuery.CalculateEntityCount();
    // Small batches: firing weapons cast rays and stand together, and late workers still find work.
    const int batch = std::max(16, total / (eng::JobSystem::WorkerCount() * 16));
    batches.clear();
    int attackFirst = 0, first = 0;
    if (total > 0)
        FindTargetQuery.ForEachChunk([&](eng::Chunk& chunk, int) {
            const bool fires = AttackJobQuery.Matches(*chunk.archetype);
            for (int begin = 0; begin < chunk.count; begin += batch)
                batches.push_back(
                    {&chunk, fires ? attackFirst : -1, begin, std::min(chunk.count, begin + batch), first + begin, 0});
            if (fires) attackFirst += chunk.count;
            first += chunk.count;
        });
    if (shots.size() < size_t(attackFirst)) shots.resize(size_t(attackFirst));
    if (searches.size() < size_t(first)) searches.resize(size_t(first));
    if (queued.capacity() < size_t(first)) queued.reserve(size_t(first));
    if (tasks.capacity() < size_t(first + attackFirst)) tasks.reserve(size_t(first + attackFirst));
    attack.shots = shots.data();
    struct Pass {
        WeaponBatch* batches;
        AttackEnemyJob* attack;
        const FindEnemyTargetJob* find;
        const eng::EntityManager* em;
        WeaponSearch* searches;
        FindEnemyTargetJob::EntryFacts* facts;
        int describeBlocks;
    } pass{batches.data(), &attack, &find, &em, searches.data(), entryFacts.data(), describeBlocks};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor(describeBlocks + int(batches.size()), [p](int k) {
        if (k < p->describeBlocks) {
            FindEnemyTargetJob::DescribeBlock(p->find->spatial, *p->em, p->facts, k);
            return;
        }
        WeaponBatch& b = p->batches[k - p->describeBlocks];
        eng::Chunk& chunk = *b.chunk;
        const eng::Archetype& a = *chunk.archetype;
        auto column = [&]<class T>(T*) {
            return reinterpret_cast<T*>(chunk.Column(a.ColumnOf(eng::ComponentType<T>::Index())));
        };
        const auto* transforms = column(static_cast<eng::LocalToWorld*>(nullptr));
        const auto* owners = column(static_cast<OwnerComponent*>(nullptr));
        auto* weapons = column(static_cast<WeaponComponent*>(nullptr));
        auto* rotations = b.attackFirst >= 0 ? column(static_cast<RotationComponent*>(nullptr)) : nullptr;
        // Weapons go in blocks. Targets lie scattered in memory: a block's target records are asked
        // for two blocks ahead and its targets' matrices one block ahead, so the misses overlap.
        // Firing changes neither the target nor who is alive, so a look-up made ahead is the one
        // the weapon would make, and it serves both firing and target keeping.
        constexpr int Block = 8;
        const eng::LocalToWorld* targets[2][Block];  // this block's and the next one's
        eng::quaternion aims[Block];
        auto askRecords = [&](int from) {
            for (int j = from; j < std::min(b.end, from + Block); ++j) p->em->PrefetchInfo(weapons[j].TargetEnemy);
        };
        auto lookUp = [&](int from, const eng::LocalToWorld** out) {
            for (int j = from; j < std::min(b.end, from + Block); ++j) {
                const eng::LocalToWorld* t = p->find->LiveTarget(weapons[j]);
                if (t) __builtin_prefetch(&t->Value[3]);
                out[j - from] = t;
            }
        };
        WeaponSearch* found = p->searches + b.first;
        askRecords(b.begin);
        askRecords(b.begin + Block);
        lookUp(b.begin, targets[0]);
        for (int from = b.begin, n = 0; from < b.end; from += Block, n ^= 1) {
            askRecords(from + 2 * Block);
            lookUp(from + Block, targets[n ^ 1]);
            const eng::LocalToWorld* const* here = targets[n];
            const int count = std::min(Block, b.end - from);
            // The aims in a loop of their own: each is a chain of roots and divisions, and the
            // chains of a block overlap there.
            if (rotations)
                for (int j = 0; j < count; ++j)
                    if (here[j]) aims[j] = AttackEnemyJob::Aim(transforms[from + j], *here[j]);
            for (int j = 0; j < count; ++j) {
                const int i = from + j;
                if (rotations)
                    p->attack->Execute(eng::SortKey{b.attackFirst + i}, transforms[i], rotations[i], weapons[i],
                                       owners[i], here[j], aims[j]);
                const bool keeps = FindEnemyTargetJob::Keeps(transforms[i].Position(), weapons[i], here[j]);
                if (FindEnemyTargetJob::Searches(weapons[i], keeps)) *found++ = {&transforms[i], &owners[i], &weapons[i], keeps};
            }
        }
        b.searches = int(found - (p->searches + b.first));
    });
    return attackFirst;
}

void CombatSystem::MakeShotsThenFind(FindEnemyTargetJob& find, int firing) {
    auto& em = GetEntityManager();
    // The copies are made in sort-key order (entity slots are reused in that order). Their values
    // are written in the next pass, beside target finding: no structural change comes in
    // between, and nothing that firing makes is seen by this update's target finding. Making a
    // copy only adds a row: no other entity moves, so the notes' pointers into the weapons'
    // chunks stay good.
    fired.clear();
    if (fired.capacity() < size_t(firing)) fired.reserve(size_t(firing));
    for (int k = 0; k < firing; ++k) {
        AttackEnemyJob::Shot& shot = shots[size_t(k)];
        if (!shot.fired) continue;
        AttackEnemyJob::Take(em, shot);
        fired.push_back(&shot);
    }
    // The noted weapons and the shots' fills in one run. A fill (its copies' values) costs about
    // two blocked searches and a blocked search (its lines) three or four others, and the workers
    // take the run in stretches of neighbouring places: each kind is spread evenly over the run, so
    // every stretch holds its share of each and no worker is left with the fills or the lines
    // while the others wait. Each weapon writes only its own state and each fill only its own
    // copies: the order changes no result.
    queued.clear();
    for (const bool blocked : {true, false})
        for (const WeaponBatch& b : batches)
            for (int j = 0; j < b.searches; ++j)
                if (searches[size_t(b.first + j)].keeps == blocked) queued.push_back(searches[size_t(b.first + j)]);
    const int blockedCount = int(std::count_if(queued.begin(), queued.end(), [](const WeaponSearch& s) { return s.keeps; }));
    const int fills = (int(fired.size()) + ShotsPerFill - 1) / ShotsPerFill;
    SpreadEvenly(fills, blockedCount, int(queued.size()) - blockedCount, tasks);
    struct Pass {
        AttackEnemyJob::Shot* const* shots;
        int shotCount;
        const WeaponSearch* searches;
        const int* tasks;
        int taskCount;
        FindEnemyTargetJob* find;
        eng::EntityManager* em;
    } pass{fired.data(), int(fired.size()), queued.data(), tasks.data(), int(tasks.size()), &find, &em};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing
    // One task per index: the searches differ widely in cost.
    eng::JobSystem::ParallelFor(pass.taskCount, [p](int k) {
        const int task = p->tasks[k];
        if (task >= 0) {
            // A worker takes its indices in a row: the next weapon's own state is asked for ahead.
            if (k + 1 < p->taskCount && p->tasks[k + 1] >= 0) {
                __builtin_prefetch(p->searches[p->tasks[k + 1]].transform);
                __builtin_prefetch(p->searches[p->tasks[k + 1]].weapon);
            }
            const WeaponSearch& s = p->searches[task];
            p->find->Search(*s.transform, *s.owner, *s.weapon, s.keeps);
            return;
        }
        const int begin = (-1 - task) * ShotsPerFill;
        for (int i = begin; i < std::min(p->shotCount, begin + ShotsPerFill); ++i) AttackEnemyJob::Fill(*p->em, *p->shots[i]);
    });
}

void CombatSystem::SpreadEvenly(int fills, int blocked, int open, std::vector<int>& out) {
    // Item i of a kind of n stands at (2i + 1) / 2n of the run; the kinds are merged by that place
    // (fills, then blocked searches, on equal places). Searches are their place in the queue
    // (blocked ones first), fills -1 - their number.
    out.clear();
    const int counts[3] = {fills, blocked, open};
    int next[3] = {0, 0, 0};
    for (int left = fills + blocked + open; left > 0; --left) {
        int pick = -1;
        for (int kind = 0; kind < 3; ++kind) {
            if (next[kind] >= counts[kind]) continue;
            // place(kind) < place(pick), compared without division
            if (pick < 0 || int64_t(2 * next[kind] + 1) * counts[pick] < int64_t(2 * next[pick] + 1) * counts[kind])
                pick = kind;
        }
        const int i = next[pick]++;
        out.push_back(pick == 0 ? -1 - i : pick == 1 ? i : blocked + i);
    }
}
