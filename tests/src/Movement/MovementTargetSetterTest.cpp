#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Combat/DeadTag.h"
#include "Combat/SelftCheckForMovementTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/WeaponComponent.h"
#include "Movement/MovementTargetSetterSystem.h"
#include "Movement/SetMovementTargetJob.h"
#include "Spatial System/SpatialComponent.h"
#include "Spatial System/SpatialObjectComponent.h"
#include "Spatial System/SpatialSystem.h"
#include "engine/ecs/JobSystem.h"
#include "engine/navigation/AgentBody.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

namespace {

class MovementTargetSetter : public ::testing::Test {
protected:
    BattleTestWorld w;

    // The decision update alone, on the snapshot of now.
    void Decide() {
        w.world.GetExistingSystem<SpatialSystem>()->Update();
        w.world.GetExistingSystem<MovementTargetSetterSystem>()->Update();
    }
    TargetMovementComponent Decision(Entity unit) { return w.Get<TargetMovementComponent>(unit); }
    void Aim(Entity weaponEntity, Entity target) {
        auto weapon = w.Get<WeaponComponent>(weaponEntity);
        weapon.TargetEnemy = target;
        w.em.SetComponentData(weaponEntity, weapon);
    }
    void SetPrimary(Entity weaponEntity, bool primary) {
        auto weapon = w.Get<WeaponComponent>(weaponEntity);
        weapon.primary = primary;
        w.em.SetComponentData(weaponEntity, weapon);
    }
    void SetStopped(Entity unit, bool stopped) {
        auto move = Decision(unit);
        move.isStoped = stopped;
        w.em.SetComponentData(unit, move);
    }
};

}  // namespace

TEST_F(MovementTargetSetter, ARiflemanHoldsForALivingTargetAndMovesOnWhenItDies) {
    Entity rifleman = w.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    Entity enemy = w.Spawn("test/units/Rifleman", {0, 0, 12}, 180, CountryOwner::Ger);
    Entity farEnemy = w.Spawn("test/units/Rifleman", {30, 0, 0}, 0, CountryOwner::Ger);
    w.Settle();
    Aim(rifleman, enemy);
    Decide();
    EXPECT_TRUE(Decision(rifleman).isStoped);
    EXPECT_EQ(Decision(rifleman).moveTargetPosition, float3(0));  // a holding unit keeps its old target

    w.em.AddComponent<DeadTag>(enemy);
    Decide();
    EXPECT_FALSE(Decision(rifleman).isStoped);
    // The wreck is skipped; the nearest living enemy is the far one.
    EXPECT_EQ(Decision(rifleman).moveTargetPosition, float3(30, 0, 0));
    (void)farEnemy;
}

TEST_F(MovementTargetSetter, AVehicleIsDecidedByItsFirstPrimaryChildAlone) {
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0}, 0, CountryOwner::Ger);
    Entity enemy = w.Spawn("test/units/Rifleman", {0, 0, 15}, 180, CountryOwner::Usa);
    w.Settle();
    auto kids = w.em.GetBuffer<eng::Child>(tank);
    ASSERT_EQ(kids.Length(), 2);
    Entity mainGun = kids[0].Value, machineGun = kids[1].Value;
    Aim(machineGun, enemy);
    // The machine gun's own muzzle offset would sit inside the hull; with the main gun's, either
    // gun sees the enemy.
    auto mg = w.Get<WeaponComponent>(machineGun);
    mg.spawnShellOffset = w.Get<WeaponComponent>(mainGun).spawnShellOffset;
    w.em.SetComponentData(machineGun, mg);

    struct Case {
        bool mainPrimary, mgPrimary, mainAims;
        bool startStopped;
        bool stops;
    };
    const Case cases[] = {
        {true, false, true, false, true},   // the main gun decides: in reach, in sight
        {true, true, false, true, false},   // the first primary has no target: move, whatever the second says
        {false, true, false, false, true},  // a non-primary first child is skipped
        {false, false, true, true, true},   // no primary child: the last decision stands
        {false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SetPrimary(mainGun, c.mainPrimary);
        SetPrimary(machineGun, c.mgPrimary);
        Aim(mainGun, c.mainAims ? enemy : Entity::Null());
        SetStopped(tank, c.startStopped);
        Decide();
        EXPECT_EQ(Decision(tank).isStoped, c.stops)
            << "main primary " << c.mainPrimary << ", mg primary " << c.mgPrimary << ", main aims " << c.mainAims;
    }
}

TEST_F(MovementTargetSetter, AVehicleWithoutChildListKeepsItsDecision) {
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0}, 0, CountryOwner::Ger);
    w.Spawn("test/units/Rifleman", {0, 0, 15}, 180, CountryOwner::Usa);
    // No transform update yet: the child list does not exist.
    ASSERT_FALSE(w.em.HasComponent<eng::Child>(tank));
    SetStopped(tank, true);
    w.world.GetExistingSystem<MovementTargetSetterSystem>()->Update();
    EXPECT_TRUE(Decision(tank).isStoped);
}

// Reach and sight are taken from the hull: its origin, its forward and the turret's muzzle offsets.
TEST_F(MovementTargetSetter, AVehicleMeasuresFromItsHullWhicheverWayTheTurretFaces) {
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0}, 0, CountryOwner::Ger);
    Entity enemy = w.Spawn("test/units/Rifleman", {15, 0, 0}, 0, CountryOwner::Usa);
    w.Settle();
    Entity mainGun = w.em.GetBuffer<eng::Child>(tank)[0].Value;
    // The turret faces the enemy, but the hull's muzzle point (3.5 ahead of the hull, 0.3 up) sits
    // inside a post.
    auto turret = w.Get<eng::LocalTransform>(mainGun);
    turret.Rotation = eng::math::eulerDegrees({0, 90, 0});
    w.em.SetComponentData(mainGun, turret);
    Entity post = w.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld>();
    w.em.SetComponentData(post, eng::LocalTransform::FromPosition({0, 0.3f, 3.5f}));
    w.em.AddComponentData(post, eng::PhysicsCollider::Single(eng::ColliderShape::Sphere({0, 0, 0}, 0.2f)));
    w.Settle();
    Aim(mainGun, enemy);
    Decide();
    EXPECT_FALSE(Decision(tank).isStoped);

    w.em.DestroyEntity(post);
    w.Settle();
    Decide();
    EXPECT_TRUE(Decision(tank).isStoped);
}

// Two riflemen hidden from each other by a wreck, each held back and going round for the other:
// the one of the higher index waits for the other instead of circling the wreck with it.
TEST_F(MovementTargetSetter, OfTwoRiflemenGoingRoundAWreckForEachOtherOneWaits) {
    Entity first = w.Spawn("test/motion/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    Entity second = w.Spawn("test/motion/Rifleman", {0, 0, 12}, 180, CountryOwner::Ger);
    Entity wreck = w.Spawn("test/units/AssaultGun", {0, 0, 6}, 90, CountryOwner::Ger);
    w.em.AddComponent<DeadTag>(wreck);
    w.Settle();
    ASSERT_LT(first.Index, second.Index);
    for (auto [self, other] : {std::pair{first, second}, std::pair{second, first}}) {
        Aim(self, other);
        auto weapon = w.Get<WeaponComponent>(self);
        weapon.lineOfFireBlocked = true;
        w.em.SetComponentData(self, weapon);
        w.em.GetComponentPtr<eng::AgentBody>(self)->SetDestination(w.Get<eng::LocalTransform>(other).Position);
    }
    Decide();
    EXPECT_FALSE(Decision(first).isStoped);
    EXPECT_TRUE(Decision(second).isStoped);

    // Once the other stands, nobody waits.
    w.em.GetComponentPtr<eng::AgentBody>(first)->Stop();
    Decide();
    EXPECT_FALSE(Decision(second).isStoped);
}

// The destination: the nearest living entity of any other owner, ranked by the snapshot and
// placed at its current world position.
// The decision steps are taken unit by unit in one pass: each unit takes exactly the steps its
// components call for, also when it has only some of them.
TEST_F(MovementTargetSetter, EachUnitTakesTheStepsItsComponentsCallFor) {
    Entity enemy = w.Spawn("test/units/Rifleman", {0, 0, 1}, 180, CountryOwner::Ger);
    w.Settle();
    const float3 enemyAt = w.Get<eng::LocalToWorld>(enemy).Position();
    auto unit = [&](bool tag, bool weapon, bool owner) {
        Entity e = w.em.CreateEntity<eng::LocalToWorld>();
        w.em.AddComponentData(e, TargetMovementComponent{{0, 0, 0}, false});
        if (tag) w.em.AddComponent<SelftCheckForMovementTag>(e);
        if (weapon) {
            WeaponComponent arms;
            arms.attackDistance = 50;
            arms.TargetEnemy = enemy;  // within the close range: stops without a look
            w.em.AddComponentData(e, arms);
        }
        if (owner) w.em.AddComponentData(e, OwnerComponent{CountryOwner::Usa});
        return e;
    };
    const Entity ownerless = unit(true, true, false);   // its weapon decides; it has no side to head for
    const Entity unarmed = unit(true, false, true);     // nothing decides: it moves on to the enemy
    const Entity fighter = unit(true, true, true);      // both: stops, so keeps its old destination
    Decide();
    EXPECT_TRUE(Decision(ownerless).isStoped);
    EXPECT_EQ(Decision(ownerless).moveTargetPosition, float3(0));
    EXPECT_FALSE(Decision(unarmed).isStoped);
    EXPECT_EQ(Decision(unarmed).moveTargetPosition, enemyAt);
    EXPECT_TRUE(Decision(fighter).isStoped);
    EXPECT_EQ(Decision(fighter).moveTargetPosition, float3(0));
}

TEST_F(MovementTargetSetter, AMovingUnitHeadsForTheNearestLivingEntityOfAnotherOwner) {
    auto place = [&](float3 p, std::optional<CountryOwner> owner, bool dead = false) {
        Entity e = w.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld>();
        w.em.SetComponentData(e, eng::LocalTransform::FromPosition(p));
        w.em.SetComponentData(e, eng::LocalToWorld{eng::math::trs(p, eng::math::identity())});
        if (owner) w.em.AddComponentData(e, OwnerComponent{*owner});
        if (dead) w.em.AddComponent<DeadTag>(e);
        return e;
    };
    Entity unit = place({0, 0, 0}, CountryOwner::Usa);
    w.em.AddComponentData(unit, TargetMovementComponent{{0, 0, 0}, false});
    std::vector<Entity> spatial = {
        unit,
        place({1, 0, 0}, CountryOwner::Usa),         // a friend
        place({0, 0, 2}, CountryOwner::Ger, true),   // a wreck
        place({0, 3, 0}, std::nullopt),              // ownerless
        place({-4, 0, 0}, CountryOwner::Sov),        // nearest other owner, not of the level's two sides
        place({5, 0, 0}, CountryOwner::Ger),
    };
    SpatialComponent snapshot;
    snapshot.entities = SnapshotArray<Entity>::Allocate(int32_t(spatial.size()));
    snapshot.positions = SnapshotArray<float3>::Allocate(int32_t(spatial.size()));
    for (size_t i = 0; i < spatial.size(); ++i) {
        snapshot.entities[int32_t(i)] = spatial[i];
        snapshot.positions[int32_t(i)] = w.Get<eng::LocalTransform>(spatial[i]).Position;
    }
    // The chosen one has moved since the snapshot: its destination is where it is now.
    w.em.SetComponentData(spatial[4], eng::LocalToWorld{eng::math::trs({-4, 0, 1}, eng::math::identity())});

    // The same snapshot without its two other-owner entries: no one to drive to.
    SpatialComponent ownSideOnly = snapshot;
    ownSideOnly.entities.length = ownSideOnly.positions.length = 4;

    auto lookups = [&](const SpatialComponent& s) {
        return SetMovementTargetJob{s, eng::ComponentLookup<eng::LocalToWorld>(w.em), eng::ComponentLookup<DeadTag>(w.em),
                                    eng::ComponentLookup<OwnerComponent>(w.em), nullptr};
    };
    SetMovementTargetJob job = lookups(snapshot), lonely = lookups(ownSideOnly);
    MovementTargetCandidates candidates, lonelyCandidates;
    candidates.Build(snapshot, w.em);
    lonelyCandidates.Build(ownSideOnly, w.em);
    const eng::LocalToWorld at = w.Get<eng::LocalToWorld>(unit);
    const OwnerComponent usa{CountryOwner::Usa};
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "candidate search" : "nearest-first walk");
        job.candidates = fast ? &candidates : nullptr;
        lonely.candidates = fast ? &lonelyCandidates : nullptr;
        TargetMovementComponent move{{7, 7, 7}, false};
        job.Execute(move, at, usa);
        EXPECT_EQ(move.moveTargetPosition, float3(-4, 0, 1));

        move = {{7, 7, 7}, true};  // a holding unit keeps its old destination
        job.Execute(move, at, usa);
        EXPECT_EQ(move.moveTargetPosition, float3(7, 7, 7));

        move = {{7, 7, 7}, false};  // and so does one with nowhere to go
        lonely.Execute(move, at, usa);
        EXPECT_EQ(move.moveTargetPosition, float3(7, 7, 7));
    }
    snapshot.Dispose();
}

// The candidate search must pick what walking the sorted snapshot would pick, up to ties.
TEST_F(MovementTargetSetter, CandidateSearchAgreesWithTheNearestFirstWalk) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50, 50);
    std::uniform_int_distribution<int> pick(0, 99);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int world = 0; world < 40; ++world) {
        const int n = 1 + pick(rng) % 60;
        SpatialComponent snapshot;
        snapshot.entities = SnapshotArray<Entity>::Allocate(n);
        snapshot.positions = SnapshotArray<float3>::Allocate(n);
        std::vector<Entity> made;
        for (int i = 0; i < n; ++i) {
            int roll = pick(rng);
            Entity e = roll < 3 ? w.em.CreateEntity() : w.em.CreateEntity<eng::LocalToWorld>();  // some lack a world position
            if (roll >= 10) w.em.AddComponentData(e, OwnerComponent{CountryOwner(1 + pick(rng) % 3)});
            if (pick(rng) < 15) w.em.AddComponent<DeadTag>(e);
            float3 p{coord(rng), coord(rng) * 0.1f, coord(rng)};
            if (pick(rng) < 3) p.x = nan;
            if (pick(rng) < 10 && i > 0) p = snapshot.positions[i - 1];  // exact ties
            snapshot.entities[i] = e;
            snapshot.positions[i] = p;
            made.push_back(e);
        }
        if (pick(rng) < 20 && n > 1) w.em.DestroyEntity(made[0]);  // gone since the snapshot

        SetMovementTargetJob job{snapshot, eng::ComponentLookup<eng::LocalToWorld>(w.em),
                                 eng::ComponentLookup<DeadTag>(w.em), eng::ComponentLookup<OwnerComponent>(w.em),
                                 nullptr};
        MovementTargetCandidates candidates;
        candidates.Build(snapshot, w.em);
        auto distanceOf = [&](Entity e, float3 from) {
            for (int i = 0; i < n; ++i)
                if (snapshot.entities[i] == e) return SpatialComponent::Distance(from, snapshot.positions[i]);
            ADD_FAILURE() << "not in the snapshot";
            return 0.0f;
        };
        for (int query = 0; query < 30; ++query) {
            float3 from{coord(rng), 0, coord(rng)};
            auto owner = CountryOwner(pick(rng) % 4);
            Entity walked = job.FindByNearing(from, owner);
            Entity searched = candidates.FindNearest(from, owner);
            ASSERT_EQ(walked.IsNull(), searched.IsNull()) << "world " << world << " query " << query;
            if (walked.IsNull()) continue;
            if (walked == searched) continue;
            // A tie: both at the same distance (NaN counting as equal to NaN).
            float a = distanceOf(walked, from), b = distanceOf(searched, from);
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << a << " vs " << b;
            EXPECT_NE(w.Get<OwnerComponent>(searched).owner, owner);
        }
        snapshot.Dispose();
    }
}

// Enough units for many gather blocks and many batches, so that batches are checked before the
// candidates are ready and after: on any number of workers every moving unit must head for the
// entry one pass over all candidates picks, and a holding unit must keep its old destination.
TEST_F(MovementTargetSetter, EveryMovingUnitIsSetOnAnyNumberOfWorkers) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-400, 400);
    const float3 unset(1e9f, 0, 0);
    std::vector<Entity> units;
    for (int i = 0; i < 6000; ++i) {
        const float3 p(coord(rng), 0, coord(rng));
        Entity e = w.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent>();
        w.em.SetComponentData(e, eng::LocalTransform::FromPosition(p));
        w.em.SetComponentData(e, eng::LocalToWorld{eng::math::trs(p, eng::math::identity())});
        w.em.AddComponentData(e, OwnerComponent{i % 3 ? CountryOwner::Usa : CountryOwner::Ger});
        w.em.AddComponentData(e, TargetMovementComponent{unset, false});
        // Some decide by a weapon of their own: those with a target at arm's length hold.
        if (i % 2) {
            w.em.AddComponent<SelftCheckForMovementTag>(e);
            WeaponComponent arms;
            arms.attackDistance = 50;
            w.em.AddComponentData(e, arms);
        }
        if (i % 7 == 0) w.em.AddComponent<DeadTag>(e);
        units.push_back(e);
    }
    // Aimed at themselves, within the close range: they hold without a look.
    for (size_t i = 1; i < units.size(); i += 4) Aim(units[i], units[i]);
    for (int workers : {1, 4, 15}) {
        SCOPED_TRACE(workers);
        eng::JobSystem::SetWorkerCount(workers);
        for (int round = 0; round < 3; ++round) {
            for (Entity e : units) w.em.SetComponentData(e, TargetMovementComponent{unset, false});
            Decide();
            const SpatialComponent snapshot = eng::QueryBuilder().WithAll<SpatialComponent>().Build(w.em).GetSingleton<SpatialComponent>();
            MovementTargetCandidates literal;
            literal.Build(snapshot, w.em);
            int held = 0;
            for (Entity e : units) {
                if (w.em.HasComponent<DeadTag>(e)) continue;
                const TargetMovementComponent decision = Decision(e);
                if (decision.isStoped) {
                    ++held;
                    ASSERT_EQ(decision.moveTargetPosition, unset);
                    continue;
                }
                const Entity nearest = literal.FindNearestByScan(w.Get<eng::LocalToWorld>(e).Position(),
                                                                 w.Get<OwnerComponent>(e).owner);
                ASSERT_EQ(decision.moveTargetPosition, w.Get<eng::LocalToWorld>(nearest).Position()) << e.Index;
            }
            EXPECT_GT(held, 100);
        }
    }
    eng::JobSystem::SetWorkerCount(0);
}
