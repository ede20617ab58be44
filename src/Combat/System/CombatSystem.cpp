#include "Combat/System/CombatSystem.h"

#include <algorithm>

#include "Combat/RotationComponent.h"
#include "Combat/System/AttackEnemyJob.h"
#include "Combat/System/FindEnemyTargetJob.h"
#include "Combat/WeaponComponent.h"
#include "Spatial System/SpatialComponent.h"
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
    // Nothing that firing does changes who is alive, whose or of what kind until its shots are made.
    FindEnemyTargetJob::Describe(spatial, em, entryFacts);
    find.facts = entryFacts.data();
    const int firing = FireThenFind(attack, find);

    // Nothing that firing makes is seen by this update's target finding.
    MakeShots(firing);
}

void CombatSystem::MakeShots(int firing) {
    auto& em = GetEntityManager();
    // The copies are made in sort-key order (entity slots are reused in that order); their values
    // are written by the workers, since no structural change comes in between.
    fired.clear();
    if (fired.capacity() < size_t(firing)) fired.reserve(size_t(firing));
    for (int k = 0; k < firing; ++k) {
        AttackEnemyJob::Shot& shot = shots[size_t(k)];
        if (!shot.fired) continue;
        AttackEnemyJob::Take(em, shot);
        fired.push_back(&shot);
    }
    struct Fill {
        AttackEnemyJob::Shot* const* shots;
        const eng::EntityManager* em;
    } fill{fired.data(), &em};
    const Fill* p = &fill;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelForBatch(int(fired.size()), ShotsPerFillBatch, [p](int begin, int end) {
        for (int k = begin; k < end; ++k) AttackEnemyJob::Fill(*p->em, *p->shots[k]);
    });
}

int CombatSystem::FireThenFind(AttackEnemyJob& attack, FindEnemyTargetJob& find) {
    // Firing writes only the weapon's own aim and weapon state, and target finding reads only
    // other entities' state besides its own weapon: so one pass does both, weapon by weapon,
    // with what firing then finding over the whole query would give. A new target is first fired
    // at next frame. A weapon that cannot turn only looks for targets; the sort key of a weapon
    // that fires is its place in the firing query.
    const int total = FindTargetQuery.CalculateEntityCount();
    if (total == 0) return 0;
    // Small batches: a weapon whose line is blocked tests many lines, and such weapons stand together.
    const int batch = std::max(16, total / (eng::JobSystem::WorkerCount() * 16));
    batches.clear();
    int attackFirst = 0;
    FindTargetQuery.ForEachChunk([&](eng::Chunk& chunk, int) {
        const bool fires = AttackJobQuery.Matches(*chunk.archetype);
        for (int begin = 0; begin < chunk.count; begin += batch)
            batches.push_back({&chunk, fires ? attackFirst : -1, begin, std::min(chunk.count, begin + batch)});
        if (fires) attackFirst += chunk.count;
    });
    if (shots.size() < size_t(attackFirst)) shots.resize(size_t(attackFirst));
    attack.shots = shots.data();
    struct Pass {
        const WeaponBatch* batches;
        AttackEnemyJob* attack;
        FindEnemyTargetJob* find;
        const eng::EntityManager* em;
    } pass{batches.data(), &attack, &find, &GetEntityManager()};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor(int(batches.size()), [p](int k) {
        const WeaponBatch& b = p->batches[k];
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
                p->find->Execute(transforms[i], owners[i], weapons[i], here[j]);
            }
        }
    });
    return attackFirst;
}
