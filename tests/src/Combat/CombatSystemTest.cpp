/*
 * Checks how weapons choose, keep and drop a target, when they fire and what a shot creates, by
 * stepping small battle worlds. The usual path is to place entities, call Settle, step once so
 * that the weapon takes a target, then change something and step again to see whether a shell
 * appears. Many tests build a new world for each case so that a kept target or a running timer
 * cannot carry over. The last test needs no world and compares two forms of the facing test on
 * random poses.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "Combat/DeadTag.h"
#include "Combat/System/AttackEnemyJob.h"
#include "Combat/RotationComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Constants/Constants.h"
#include "Rotation/RotationSystem.h"
#include "Shells/ShellComponent.h"
#include "Spatial System/SpatialObjectComponent.h"
#include "engine/math/Random.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;
namespace math = eng::math;

namespace {
struct Combat : ::testing::Test {
    // The world comes before the reference to its entity manager, since members are initialized in
    // the order they are declared.
    BattleTestWorld w;
    eng::EntityManager& em = w.em;

    // A shooter of the test infantry at the origin facing +z, and helpers around it.
    Entity Rifleman(float3 at, CountryOwner side, float yaw = 0) { return w.Spawn("test/units/Rifleman", at, yaw, side); }

    // A spatial object with an owner but no unit record, weapon or body.
    Entity Marker(float3 at, CountryOwner side) {
        // Having no collider, it cannot stand in the line of fire, and having no unit record, it
        // matches no preferred kind. Only the local transform is set, so tests call Settle before
        // they step.
        Entity e = em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        em.SetComponentData(e, eng::LocalTransform::FromPosition(at));
        em.SetComponentData(e, OwnerComponent{side});
        return e;
    }
    // A box in the way that belongs to no side.
    Entity Obstacle(float3 at) {
        Entity e = em.CreateEntity<eng::LocalTransform, eng::LocalToWorld>();
        em.SetComponentData(e, eng::LocalTransform::FromPosition(at));
        em.AddComponentData(e, eng::PhysicsCollider::Single(eng::ColliderShape::Box({0, 1, 0}, {1, 1, 0.5f})));
        return e;
    }
    // Changes the position alone and keeps rotation and scale.
    void Move(Entity e, float3 at) {
        auto t = em.GetComponentData<eng::LocalTransform>(e);
        t.Position = at;
        em.SetComponentData(e, t);
    }
    WeaponComponent Weapon(Entity e) { return em.GetComponentData<WeaponComponent>(e); }
    // Weapon returns a copy, so the change has to be written back to take effect.
    void EditWeapon(Entity e, const std::function<void(WeaponComponent&)>& edit) {
        WeaponComponent weapon = Weapon(e);
        edit(weapon);
        em.SetComponentData(e, weapon);
    }
    int Shells() { return w.Count<ShellComponent>(); }
    void HoldTurning() { w.world.GetExistingSystem<RotationSystem>()->Enabled = false; }
};
}  // namespace

TEST_F(Combat, KeepsItsTargetWhileItLivesWithinReachThenRetargets) {
    Entity shooter = Rifleman({0, 0, 0}, CountryOwner::Usa);
    Entity first = Marker({0, 0, 10}, CountryOwner::Ger);
    w.Settle();
    w.Step();
    EXPECT_EQ(Weapon(shooter).TargetEnemy, first);

    // A nearer enemy, even of the preferred kind, does not take over.
    Entity nearer = Rifleman({0, 0, 3}, CountryOwner::Ger, 180);
    w.Settle();
    w.Step();
    EXPECT_EQ(Weapon(shooter).TargetEnemy, first);

    // Out of reach (distance not below attackDistance 20): the nearest enemy in reach wins.
    Move(first, {0, 0, 20});
    w.Settle();
    w.Step();
    EXPECT_EQ(Weapon(shooter).TargetEnemy, nearer);

    // Dead: the next one is taken in the same update.
    em.AddComponent<DeadTag>(nearer);
    // The first marker still stands at 20, so this one, 5 away, is the only living enemy in reach.
    Entity third = Marker({5, 0, 0}, CountryOwner::Ger);
    w.Settle();
    w.Step();
    EXPECT_EQ(Weapon(shooter).TargetEnemy, third);
}

TEST_F(Combat, NoEnemyInReachKeepsTheOldTargetAndNeverPicksAFriend) {
    Entity shooter = Rifleman({0, 0, 0}, CountryOwner::Usa);
    Rifleman({2, 0, 0}, CountryOwner::Usa);
    Marker({-2, 0, 0}, CountryOwner::Usa);
    w.Settle();
    // Both friends are 2 away, far inside the reach, so only their side keeps them from being
    // chosen.
    w.Step(3);
    EXPECT_TRUE(Weapon(shooter).TargetEnemy.IsNull());

    Entity far = Marker({0, 0, 10}, CountryOwner::Ger);
    w.Settle();
    w.Step();
    ASSERT_EQ(Weapon(shooter).TargetEnemy, far);
    // The search finds nobody to replace the target, and then the field is left as it is, not
    // cleared.
    Move(far, {0, 0, 60});
    w.Settle();
    w.Step();
    EXPECT_EQ(Weapon(shooter).TargetEnemy, far);
}

TEST_F(Combat, PreferredKindWinsOverANearerEnemyOnlyInThePreferredPass) {
    struct Case {
        UnitType preference;
        const char* expected;  // "marker", "rifleman" or "tank"
    };
    // Infantry takes the rifleman at 9 although the marker is at 2. Unknown asks for no kind, and
    // no defensive structure is present, so both end with the nearest enemy of any kind.
    for (Case c : {Case{UnitType::Infantry, "rifleman"}, Case{UnitType::Unknown, "marker"},
                   Case{UnitType::DefensiveStructure, "marker"}, Case{UnitType::Vehicle, "tank"}}) {
        SCOPED_TRACE(int(c.preference));
        // A new world for each case, since a target once taken would be kept whatever the
        // preference.
        BattleTestWorld local;
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        Entity marker = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        local.em.SetComponentData(marker, eng::LocalTransform::FromPosition({0, 0, 2}));
        local.em.SetComponentData(marker, OwnerComponent{CountryOwner::Ger});
        Entity rifleman = local.Spawn("test/units/Rifleman", {0, 0, 9}, 180, CountryOwner::Ger);
        // About 15.6 away, the farthest of the three but still within the reach of 20.
        Entity tank = local.Spawn("test/units/TwinTurretTank", {12, 0, 10}, 0, CountryOwner::Ger);
        auto weapon = local.Get<WeaponComponent>(shooter);
        weapon.prioritizedEnemyType = c.preference;
        local.em.SetComponentData(shooter, weapon);
        local.Settle();
        local.Step();
        Entity expected = std::string(c.expected) == "marker" ? marker : std::string(c.expected) == "tank" ? tank : rifleman;
        EXPECT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, expected);
    }
}

TEST_F(Combat, EqualDistancesGoToTheEarlierSnapshotEntry) {
    // Both orders are tried, so a choice made by direction would fail one of them.
    for (bool eastFirst : {true, false}) {
        SCOPED_TRACE(eastFirst);
        BattleTestWorld local;
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        auto make = [&](float x) {
            Entity e = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
            local.em.SetComponentData(e, eng::LocalTransform::FromPosition({x, 0, 0}));
            local.em.SetComponentData(e, OwnerComponent{CountryOwner::Ger});
            return e;
        };
        Entity earlier = make(eastFirst ? 10.0f : -10.0f);
        // Just as far away on the other side, and created second.
        make(eastFirst ? -10.0f : 10.0f);
        local.Settle();
        local.Step();
        EXPECT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, earlier);
    }
}

TEST_F(Combat, FiresOnAKeptTargetUpToFiveUnitsBeyondReach) {
    struct Case {
        float distance;
        bool fires;
    };
    // The limit for firing is 20 + 5, and the distance must be below it: 24.9 fires and 25 does
    // not.
    for (Case c : {Case{19, true}, Case{21, true}, Case{24.9f, true}, Case{25, false}}) {
        SCOPED_TRACE(c.distance);
        BattleTestWorld local;
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        Entity target = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        local.em.SetComponentData(target, eng::LocalTransform::FromPosition({0, 0, 10}));
        local.em.SetComponentData(target, OwnerComponent{CountryOwner::Ger});
        local.Settle();
        // The first step only takes the target; the weapon can fire from the next one on.
        local.Step();
        ASSERT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, target);
        auto t = local.Get<eng::LocalTransform>(target);
        // There is no other enemy, so the weapon keeps this target even beyond its reach, and only
        // the firing range is tested.
        t.Position.z = c.distance;
        local.em.SetComponentData(target, t);
        local.Settle();
        // Shells are counted as a difference, so that only those of the next step decide.
        int before = local.Count<ShellComponent>();
        local.Step();
        EXPECT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, target);
        EXPECT_EQ(local.Count<ShellComponent>() - before, c.fires ? 1 : 0);
    }
}

TEST_F(Combat, FacingTestFoldsAcrossTheSeam) {
    struct Case {
        float weaponYaw, aimHeading;
        bool fires;
    };
    // The limit is 10 degrees. From 359 to 3 is a turn of 4, though the plain difference is 356;
    // from 2 to 352.5 is 9.5, and from 359 to 15 is 16.
    for (Case c : {Case{359, 3, true}, Case{359, 15, false}, Case{2, 352.5f, true}, Case{2, 340, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.weaponYaw << " -> " << c.aimHeading);
        BattleTestWorld local;
        // With turning switched off the weapon keeps the heading it was given; otherwise it would
        // swing round to the target.
        local.world.GetExistingSystem<RotationSystem>()->Enabled = false;
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, c.weaponYaw, CountryOwner::Usa);
        float a = math::radians(c.aimHeading);
        Entity target = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        // Headings run from +z towards +x, so sine goes to x and cosine to z. At a distance of 10
        // the target is well in reach.
        local.em.SetComponentData(target, eng::LocalTransform::FromPosition({10 * std::sin(a), 0, 10 * std::cos(a)}));
        local.em.SetComponentData(target, OwnerComponent{CountryOwner::Ger});
        local.Settle();
        local.Step(3);
        EXPECT_EQ(local.Count<ShellComponent>() > 0, c.fires);
        // The aim is set whether or not the weapon fires.
        auto rotation = local.Get<RotationComponent>(shooter);
        EXPECT_TRUE(rotation.rotationEnabled);
        EXPECT_NEAR(math::toEulerDegrees(rotation.targetRotation).y, c.aimHeading, 1e-3);
    }
}

TEST_F(Combat, LineOfFireHeldByWrecksFriendsAndOwnerlessBodies) {
    enum class Blocker { None, Wreck, Friend, Obstacle, Enemy };
    struct Case {
        Blocker blocker;
        bool fires;
    };
    // An enemy in the way does not hold the shot, since hitting it is welcome. A wreck does, even
    // one of the enemy side.
    for (Case c : {Case{Blocker::None, true}, Case{Blocker::Wreck, false}, Case{Blocker::Friend, false},
                   Case{Blocker::Obstacle, false}, Case{Blocker::Enemy, true}}) {
        SCOPED_TRACE(int(c.blocker));
        BattleTestWorld local;
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        Entity target = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        local.em.SetComponentData(target, eng::LocalTransform::FromPosition({0, 0, 15}));
        local.em.SetComponentData(target, OwnerComponent{CountryOwner::Ger});
        local.Settle();
        // The target is taken before the blocker exists, so the blocker cannot influence the
        // choice.
        local.Step();
        ASSERT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, target);
        switch (c.blocker) {
            case Blocker::None: break;
            case Blocker::Wreck: {
                // Turned by 90 degrees, the vehicle lies across the line of fire.
                Entity wreck = local.Spawn("test/units/AssaultGun", {0, 0, 7}, 90, CountryOwner::Ger);
                local.em.AddComponent<DeadTag>(wreck);
                break;
            }
            // This one has a weapon as well, but it can only take its target in the single step
            // below, so it adds no shell to the count.
            case Blocker::Friend: local.Spawn("test/units/Rifleman", {0, 0, 7}, 0, CountryOwner::Usa); break;
            case Blocker::Obstacle: {
                Entity e = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld>();
                local.em.SetComponentData(e, eng::LocalTransform::FromPosition({0, 0, 7}));
                local.em.AddComponentData(e, eng::PhysicsCollider::Single(eng::ColliderShape::Box({0, 1, 0}, {1, 1, 0.5f})));
                break;
            }
            case Blocker::Enemy: {
                // A body of the enemy side without a weapon of its own, so only the shooter fires.
                Entity e = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, OwnerComponent>();
                local.em.SetComponentData(e, eng::LocalTransform::FromPosition({0, 0, 7}));
                local.em.SetComponentData(e, OwnerComponent{CountryOwner::Ger});
                local.em.AddComponentData(e, eng::PhysicsCollider::Single(eng::ColliderShape::Box({0, 1, 0}, {1, 1, 0.5f})));
                break;
            }
        }
        local.Settle();
        // Ready, in range and facing; only the line of fire decides.
        auto weapon = local.Get<WeaponComponent>(shooter);
        // The loaded magazine and the long passed timer rule out any other reason for not firing.
        weapon.currentAmmo = 5;
        weapon.timeAfterFirePassed = 10;
        local.em.SetComponentData(shooter, weapon);
        local.Step();
        EXPECT_EQ(local.Count<ShellComponent>(), c.fires ? 1 : 0);
        // A held shot uses no ammunition and leaves the timer running.
        weapon = local.Get<WeaponComponent>(shooter);
        // A shot takes one round and sets the timer to 0. A held one leaves 5 rounds, and the
        // timer moves from 10 by one frame.
        EXPECT_EQ(weapon.currentAmmo, c.fires ? 4 : 5);
        EXPECT_NEAR(weapon.timeAfterFirePassed, c.fires ? 0 : 10 + BattleTestWorld::Frame, 1e-5);
    }
}

// A kept target hidden by a wreck gives way to an enemy the weapon can hit; with none in the
// open, the target stays and nothing is fired.
TEST_F(Combat, ABlockedTargetGivesWayOnlyToAnEnemyInTheOpen) {
    struct Case {
        const char* name;
        float3 other;  // a second enemy, nearer than the kept target
        bool switches;
    };
    // Both places are about 11 from the shooter, nearer than the 15 of the kept target. Only the
    // first can be hit past the wreck.
    for (Case c : {Case{"clear beside the wreck", {10, 0, 5}, true}, Case{"behind the wreck too", {1, 0, 11}, false}}) {
        SCOPED_TRACE(c.name);
        BattleTestWorld local;
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        Entity target = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        local.em.SetComponentData(target, eng::LocalTransform::FromPosition({0, 0, 15}));
        local.em.SetComponentData(target, OwnerComponent{CountryOwner::Ger});
        local.Settle();
        local.Step();
        ASSERT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, target);

        // A wreck across the line, then a second enemy: the keep rule holds the first target.
        Entity wreck = local.Spawn("test/units/AssaultGun", {0, 0, 7}, 90, CountryOwner::Ger);
        local.em.AddComponent<DeadTag>(wreck);
        Entity other = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        local.em.SetComponentData(other, eng::LocalTransform::FromPosition(c.other));
        local.em.SetComponentData(other, OwnerComponent{CountryOwner::Ger});
        local.Settle();
        auto weapon = local.Get<WeaponComponent>(shooter);
        weapon.currentAmmo = 5;
        weapon.timeAfterFirePassed = 10;
        local.em.SetComponentData(shooter, weapon);

        local.Step();  // ready and facing, but the wreck holds fire
        EXPECT_EQ(local.Count<ShellComponent>(), 0);
        // The change happens in the same step in which the wreck holds the shot.
        EXPECT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, c.switches ? other : target);
        // The new target lies about 63 degrees to the side, so the weapon has to turn before it
        // can fire.
        local.Step(60);  // time to turn to the new target
        EXPECT_EQ(local.Get<WeaponComponent>(shooter).TargetEnemy, c.switches ? other : target);
        // In the blocked case the weapon stays ready the whole time, and still no shell and no
        // lost round may appear.
        EXPECT_EQ(local.Count<ShellComponent>() > 0, c.switches);
        EXPECT_EQ(local.Get<WeaponComponent>(shooter).currentAmmo < 5, c.switches);
    }
}

TEST_F(Combat, RefillAndFireInOneCallAndRefillKeptWhenHeld) {
    Entity shooter = Rifleman({0, 0, 0}, CountryOwner::Usa);
    Entity target = Marker({0, 0, 10}, CountryOwner::Ger);
    w.Settle();
    w.Step();
    ASSERT_EQ(Weapon(shooter).TargetEnemy, target);
    // An empty magazine with a timer past the reload time. One step refills it to 5 and fires at
    // once, which leaves 4 rounds and a timer of 0.
    EditWeapon(shooter, [](WeaponComponent& wpn) {
        wpn.currentAmmo = 0;
        wpn.timeAfterFirePassed = 3;
    });
    w.Step();
    EXPECT_EQ(Shells(), 1);
    EXPECT_EQ(Weapon(shooter).currentAmmo, 4);
    EXPECT_EQ(Weapon(shooter).timeAfterFirePassed, 0);

    // Reload done while the target is out of range: refilled, then firerate must pass again.
    Move(target, {0, 0, 40});
    w.Settle();
    EditWeapon(shooter, [](WeaponComponent& wpn) {
        wpn.currentAmmo = 0;
        wpn.timeAfterFirePassed = 3;
    });
    // At 40 the target is beyond the firing limit of 25, so the refill stands alone: 5 rounds, no
    // new shell. The timer is still set to 0, as the reload has used it up.
    w.Step();
    EXPECT_EQ(Shells(), 1);
    EXPECT_EQ(Weapon(shooter).currentAmmo, 5);
    EXPECT_EQ(Weapon(shooter).timeAfterFirePassed, 0);
}

TEST_F(Combat, WeaponWithoutTargetStopsTurningButKeepsItsTimer) {
    Entity shooter = Rifleman({0, 0, 0}, CountryOwner::Usa);
    auto rotation = w.Get<RotationComponent>(shooter);
    // Switched on by hand, so that the check below shows the weapon switching it off.
    rotation.rotationEnabled = true;
    em.SetComponentData(shooter, rotation);
    w.Settle();
    float before = Weapon(shooter).timeAfterFirePassed;
    // The timer gains ten frames although there is nothing to shoot at, so a weapon is ready when
    // an enemy appears.
    w.Step(10);
    EXPECT_FALSE(w.Get<RotationComponent>(shooter).rotationEnabled);
    EXPECT_NEAR(Weapon(shooter).timeAfterFirePassed, before + 10 * BattleTestWorld::Frame, 1e-4);
    EXPECT_EQ(Weapon(shooter).currentAmmo, 5);
}

// The spread of a weapon's first shots follows the generator seeded from the weapon's sort key.
TEST_F(Combat, FirstShotsFollowTheSeededSpreadSequence) {
    struct Case {
        float accuracy;
        bool fixedWeaponFirst;  // a weapon that cannot turn comes first among the weapons
    };
    // With an accuracy of 0 the shots go dead straight, but the numbers are drawn all the same, so
    // the generator state must still advance.
    for (const Case c : {Case{0.3f, false}, Case{0.0f, false}, Case{0.3f, true}}) {
        const float accuracy = c.accuracy;
        SCOPED_TRACE(testing::Message() << accuracy << (c.fixedWeaponFirst ? " after a fixed weapon" : ""));
        BattleTestWorld local;
        local.world.GetExistingSystem<RotationSystem>()->Enabled = false;
        // It looks for targets but never fires, so it takes no place among the firing sort keys.
        if (c.fixedWeaponFirst) {
            // It has no RotationComponent, which keeps it out of the query that numbers the firing
            // weapons. It has no local transform either, so its matrix is written directly.
            Entity fixed = local.em.CreateEntity<eng::LocalToWorld, OwnerComponent, WeaponComponent>();
            local.em.SetComponentData(fixed, eng::LocalToWorld{eng::LocalTransform::FromPosition({500, 0, 500}).ToMatrix()});
            local.em.SetComponentData(fixed, OwnerComponent{CountryOwner::Usa});
        }
        // Two weapons, so the shooter's sort key is not 0.
        local.Spawn("test/units/Rifleman", {30, 0, 0}, 0, CountryOwner::Usa);
        Entity shooter = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        auto weapon = local.Get<WeaponComponent>(shooter);
        weapon.accuracy = accuracy;
        // With no wait between shots the weapon fires in each step, and three shots stay within
        // its five rounds.
        weapon.firerate = 0;
        local.em.SetComponentData(shooter, weapon);
        Entity target = local.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, SpatialObjectComponent, OwnerComponent>();
        local.em.SetComponentData(target, eng::LocalTransform::FromPosition({0, 0, 12}));
        local.em.SetComponentData(target, OwnerComponent{CountryOwner::Ger});
        local.Settle();
        // This step only takes the target, so the first shell appears in the loop below.
        local.Step();

        auto query = eng::QueryBuilder()
                         .WithAll<RotationComponent, WeaponComponent, eng::LocalToWorld, OwnerComponent>()
                         .WithNone<DeadTag>()
                         .Build(local.em);
        auto order = query.ToEntityArray();
        // The position among the entities of this query stands for the weapon's sort key and so
        // for its seed. The check after it makes sure that it is 1; with 0 a seed that ignores the
        // key could pass.
        int sortKey = int(std::find(order.begin(), order.end(), shooter) - order.begin());
        ASSERT_EQ(sortKey, 1);

        eng::Random expected = eng::Random::CreateFromIndex(uint32_t(sortKey));
        const float3 muzzle{0, 1.4f, 0.6f};
        // The aim is the target's position raised by a constant, before any spread.
        const float3 aim{0, Constants::defaltSizeOffset, 12};
        auto shellQuery = eng::QueryBuilder().WithAll<ShellComponent, eng::LocalTransform>().Build(local.em);
        for (int shot = 1; shot <= 3; ++shot) {
            SCOPED_TRACE(shot);
            local.Step();
            auto shells = shellQuery.ToEntityArray();
            ASSERT_EQ(int(shells.size()), shot);
            // Drawn in three separate statements because C++ leaves the order of evaluation of
            // function arguments open, and the order x, y, z is part of what is tested.
            float rx = expected.NextFloat(-accuracy, accuracy);
            float ry = expected.NextFloat(-accuracy, accuracy);
            float rz = expected.NextFloat(-accuracy, accuracy);
            // Playback creates the newest shell last among same-archetype entities.
            auto placed = local.Get<eng::LocalTransform>(shells.back());
            EXPECT_NEAR(math::distance(placed.Position, muzzle), 0, 1e-5);
            // The spread shifts the point aimed at, not the angle, so the same spread turns a shot
            // more when the target is close.
            float3 dir = math::normalize(aim + float3(rx, ry, rz) - muzzle);
            EXPECT_NEAR(math::distance(placed.Forward(), dir), 0, 1e-5);
            EXPECT_EQ(placed.Scale, 1);
            weapon = local.Get<WeaponComponent>(shooter);
            EXPECT_TRUE(weapon.randomInited);
            // Equal states mean that the weapon drew exactly as many numbers as this test, three
            // for each shot.
            EXPECT_EQ(weapon.random.state, expected.state);
        }
    }
}

TEST_F(Combat, ShotCreatesShellMuzzleEffectAndSoundAtTheMuzzle) {
    Entity shooter = Rifleman({0, 0, 0}, CountryOwner::Usa);
    Marker({0, 0, 10}, CountryOwner::Ger);
    w.Settle();
    int before = em.EntityCount();
    // The first step takes the target and the second fires.
    w.Step(2);
    ASSERT_EQ(Shells(), 1);
    EXPECT_EQ(em.EntityCount() - before, 3);  // shell, muzzle effect, shot sound
    auto weapon = Weapon(shooter);
    // Shells and owned entities are left out, so neither the units nor the marker can be counted.
    auto effects = eng::QueryBuilder().WithAll<eng::LocalTransform>().WithNone<ShellComponent, OwnerComponent>().Build(em).ToEntityArray();
    int atMuzzle = 0;
    for (Entity e : effects)
        if (math::distance(w.Get<eng::LocalTransform>(e).Position, float3(0, 1.4f, 0.6f)) < 1e-5f) ++atMuzzle;
    EXPECT_EQ(atMuzzle, 2);  // effect and sound; the shell is placed by the same transform
    auto shells = eng::QueryBuilder().WithAll<ShellComponent>().Build(em).ToEntityArray();
    EXPECT_NEAR(math::distance(w.Get<eng::LocalTransform>(shells[0]).Position, float3(0, 1.4f, 0.6f)), 0, 1e-5);
    EXPECT_EQ(weapon.currentAmmo, 4);
}

TEST_F(Combat, TurretOfADifferentSideFightsForItself) {
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0}, 0, CountryOwner::Ger);
    Entity mg = w.Parts(tank)[1];
    // Only the turret changes sides; the vehicle and its other turret stay with the marker's side.
    em.SetComponentData(mg, OwnerComponent{CountryOwner::Usa});
    Marker({0, 0, 10}, CountryOwner::Ger);
    w.Settle();
    w.Step();
    // The nearest enemy of the turret is its own vehicle.
    EXPECT_EQ(Weapon(mg).TargetEnemy, tank);
    // For the other turret the marker is a friend, and the turret that changed sides is not taken
    // as a target.
    EXPECT_TRUE(Weapon(w.Parts(tank)[0]).TargetEnemy.IsNull());
}

TEST_F(Combat, HandPlacedArmiesExchangeFireStandingStill) {
    for (int i = 0; i < 3; ++i) Rifleman({float(i) * 3, 0, 0}, CountryOwner::Usa);
    Entity tank = w.Spawn("test/units/TwinTurretTank", {-6, 0, -2}, 0, CountryOwner::Usa);
    for (int i = 0; i < 3; ++i) Rifleman({float(i) * 3, 0, 16}, CountryOwner::Ger, 180);
    Entity bunker = w.Spawn("test/units/Bunker", {-6, 0, 20}, 180, CountryOwner::Ger);
    Entity gun = w.Spawn("test/units/AssaultGun", {10, 0, 22}, 200, CountryOwner::Ger);
    w.Settle();
    std::map<CountryOwner, int> shotsBySide;
    auto weapons = eng::QueryBuilder().WithAll<WeaponComponent, OwnerComponent>().Build(em);
    std::map<Entity, int> ammoBefore;
    for (int frame = 0; frame < 240; ++frame) {
        // Read before each step, because a shot is recognised by the change of ammunition and not
        // by its shell.
        for (Entity e : weapons.ToEntityArray()) ammoBefore[e] = Weapon(e).currentAmmo;
        w.Step();
        for (Entity e : weapons.ToEntityArray()) {
            auto weapon = Weapon(e);
            // Normally a shot lowers the count by one. A weapon can also refill and fire in one
            // step, so an empty magazine of capacity 5 goes from 0 to 4, which the second half
            // catches.
            if (weapon.currentAmmo == ammoBefore[e] - 1 || (weapon.currentAmmo == weapon.ammoCapacity - 1 && ammoBefore[e] <= 0))
                ++shotsBySide[w.Get<OwnerComponent>(e).owner];
        }
    }
    // More than three shots from each side show an exchange and not one lucky opening.
    EXPECT_GT(shotsBySide[CountryOwner::Usa], 3);
    EXPECT_GT(shotsBySide[CountryOwner::Ger], 3);
    // Every unit stood still.
    EXPECT_EQ(w.Get<eng::LocalTransform>(tank).Position, float3(-6, 0, -2));
    // Compared exactly, since even a small drift would mean that something moves the units.
    EXPECT_EQ(w.Get<eng::LocalTransform>(bunker).Position, float3(-6, 0, 20));
    EXPECT_EQ(w.Get<eng::LocalTransform>(gun).Position, float3(10, 0, 22));
}

// The quick facing test must answer as the literal one for every weapon pose and aim, above all
// close to the 10-degree limit, on steep, scaled, skewed, mirrored and broken matrices.
TEST(CombatFacing, QuickTestAnswersAsTheLiteralOne) {
    // A fixed seed gives the same sequence in each run, so a failing round can be repeated.
    eng::Random random = eng::Random::CreateFromIndex(18);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int decided[2] = {0, 0};
    for (int round = 0; round < 200000; ++round) {
        // Eight kinds of pose take turns; 0 is the plain one and the others bend one thing each.
        const int kind = round % 8;
        const float yaw = random.NextFloat(-400, 400);
        // Rounds 1, 33 and so on look straight down or up, and rounds 17, 49 and so on the
        // opposite way, where a heading is hardest to define. Only kind 1 uses the full pitch; the
        // others take 0.3 of it.
        const float pitch = round % 16 == 1 ? (round % 32 == 1 ? 90.0f : -90.0f) : random.NextFloat(-89.9f, 89.9f);
        const float roll = random.NextFloat(-180, 180);
        const eng::quaternion pose = math::eulerDegrees({kind == 1 ? pitch : pitch * 0.3f, yaw, roll * 0.2f});
        const float scale = kind == 2 ? random.NextFloat(0.001f, 1000) : 1.0f;
        eng::LocalToWorld transform{math::trs(random.NextFloat3(-500, 500), pose, scale)};
        // Up to a twentieth of the third column is added to the second, so the two are no longer
        // at right angles.
        if (kind == 3) transform.Value[1] += eng::float4(transform.Value[2]) * random.NextFloat(-0.05f, 0.05f);  // skewed
        if (kind == 4) transform.Value[0] = -transform.Value[0];  // mirrored
        // NaN appears in half of the rounds of kind 5, and the other half get an aim of all zeros
        // below. No particular answer is asked for, only the same one from both tests.
        if (kind == 5 && round % 16 == 5) transform.Value[2].x = nan;
        // Aim mostly close to the limit: 10 degrees either side of the weapon's heading, give or take.
        const float offset = (round % 3 == 0 ? random.NextFloat(0, 180) : random.NextFloat(9.5f, 10.5f)) *
                             (round % 2 ? 1.0f : -1.0f);
        const float3 forward = math::forward(pose);
        // The offset is added to the weapon's real forward direction, not to yaw, because pitch
        // and roll also shift the heading.
        const float heading = std::atan2(forward.x, forward.z) + math::radians(offset);
        // Kind 6 aims steeply up or down, which must not disturb a comparison of headings.
        const float rise = kind == 6 ? random.NextFloat(-50, 50) : random.NextFloat(-2, 2);
        eng::quaternion aim = math::lookRotation(float3(std::sin(heading), rise, std::cos(heading)));
        if (kind == 7) aim = math::quat(aim.x * 3, aim.y * 3, aim.z * 3, aim.w * 3);  // not unit
        if (kind == 5 && round % 16 == 13) aim = math::quat(0, 0, 0, 0);
        const bool literal = AttackEnemyJob::FacesAimLiteral(transform, aim);
        // Fatal, so the first difference ends the loop and its inputs are printed.
        ASSERT_EQ(AttackEnemyJob::FacesAim(transform, aim), literal)
            << "round " << round << " yaw " << yaw << " pitch " << pitch << " offset " << offset;
        // The answer is the index: false counts in the first entry and true in the second.
        ++decided[literal];
    }
    // Both answers came up often.
    EXPECT_GT(decided[0], 50000);
    EXPECT_GT(decided[1], 50000);
}
