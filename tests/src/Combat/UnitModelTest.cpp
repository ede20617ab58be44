/*
 * Checks the data a unit starts with and the small rules it carries, before any combat system is
 * involved. Some tests read the components baked from prepared templates; others build authoring
 * objects in a bare scene and bake them through a BakeContext, so that one field can be varied at
 * a time. The last group calls weapon and health methods directly on plain structs with hand-set
 * timers, which needs no world. Edge values such as NaN, infinity, negatives and zero run through
 * the tables, because they decide which way a comparison or conversion falls.
 */
#include <cmath>
#include <limits>

#include "Animation/InfantryAnimatorTag.h"
#include "src/BattleTestWorld.h"
#include "Combat/ArmorComponent.h"
#include "Combat/Authorings/DotAuthoring.h"
#include "Combat/Authorings/InfantryUnitAuthoring.h"
#include "Combat/Authorings/SelfPropelledGunAuthoring.h"
#include "Combat/Authorings/VehicleAuthoring.h"
#include "Combat/HealthComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/SelftCheckForMovementTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Shells/ShellComponent.h"
#include "Spatial System/SpatialObjectComponent.h"
#include "engine/scene/Scene.h"

using eng::Entity;

TEST(UnitModel, TestTemplatesLoadWithoutErrors) {
    BattleTestWorld w;
    EXPECT_EQ(w.TestContentErrors(), "");
}

// The checks read the template entity itself, without spawning a copy, so they pin down the values
// a spawned rifleman would start from.
TEST(UnitModel, InfantryBakesItsWeaponAndTurningOnTheRoot) {
    BattleTestWorld w;
    Entity rifleman = w.Template("test/units/Rifleman");
    auto& em = w.em;
    EXPECT_TRUE(em.HasComponent<SelftCheckForMovementTag>(rifleman));
    EXPECT_TRUE(em.HasComponent<InfantryAnimatorTag>(rifleman));
    EXPECT_TRUE(em.HasComponent<SpatialObjectComponent>(rifleman));
    // Infantry gets no armour record at all, rather than one holding 0. This agrees with
    // InfantryUnitAuthoring::GetArmor returning 0 further down.
    EXPECT_FALSE(em.HasComponent<ArmorComponent>(rifleman));
    EXPECT_EQ(w.Get<OwnerComponent>(rifleman).owner, CountryOwner::Usa);
    auto unit = w.Get<UnitComponent>(rifleman);
    EXPECT_EQ(unit.type, UnitType::Infantry);
    EXPECT_EQ(unit.unitPrice, 100);
    auto health = w.Get<HealthComponent>(rifleman);
    EXPECT_EQ(health.currentHealth, 100);
    EXPECT_EQ(health.maxHealth, 100);
    auto move = w.Get<TargetMovementComponent>(rifleman);
    EXPECT_TRUE(move.isStoped);
    EXPECT_EQ(move.moveTargetPosition, eng::float3(0));

    auto weapon = w.Get<WeaponComponent>(rifleman);
    EXPECT_TRUE(weapon.primary);
    EXPECT_EQ(weapon.attackDistance, 20);
    EXPECT_EQ(weapon.currentAmmo, 5);
    EXPECT_EQ(weapon.ammoCapacity, 5);
    EXPECT_EQ(weapon.timeAfterFirePassed, 3);  // the reload time: ready at once
    EXPECT_EQ(weapon.spawnShellOffset, eng::float2(0.6f, 1.4f));
    EXPECT_TRUE(weapon.haveVfxEffect);
    EXPECT_TRUE(weapon.haveSoundEffect);
    EXPECT_TRUE(weapon.TargetEnemy.IsNull());
    EXPECT_EQ(weapon.prioritizedEnemyType, UnitType::Infantry);
    // The flag and the zero state go together: a baked weapon is still unseeded, and randomInited
    // is what says so.
    EXPECT_FALSE(weapon.randomInited);
    EXPECT_EQ(weapon.random.state, 0u);
    // The Prefab component shows that the weapon refers to a shell template and not to a live
    // shell in the world.
    EXPECT_TRUE(em.HasComponent<eng::Prefab>(weapon.ShellPrefab));
    EXPECT_EQ(w.Get<ShellComponent>(weapon.ShellPrefab).damage, 30);
    EXPECT_TRUE(em.HasComponent<eng::LocalTransform>(weapon.VfxPrefab));
    EXPECT_TRUE(em.HasComponent<eng::LocalTransform>(weapon.shootSoundEffectPrefab));

    auto rotation = w.Get<RotationComponent>(rifleman);
    EXPECT_EQ(rotation.rotationSpeed, 180);
    EXPECT_EQ(rotation.maxRotationAngles, 360);
    EXPECT_FALSE(rotation.rotationEnabled);
    const eng::quaternion& q = rotation.targetRotation;
    EXPECT_TRUE(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0);  // four zeros, not the identity
}

TEST(UnitModel, VehicleAndStructureCarryWeaponsOnlyOnTurretChildren) {
    BattleTestWorld w;
    auto& em = w.em;
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0});
    Entity bunker = w.Spawn("test/units/Bunker", {20, 0, 0});
    w.Settle();

    // The root moves and takes damage but neither aims nor fires. A weapon here, next to those on
    // the turrets, would give the tank a third gun.
    EXPECT_FALSE(em.HasComponent<WeaponComponent>(tank));
    EXPECT_FALSE(em.HasComponent<RotationComponent>(tank));
    EXPECT_FALSE(em.HasComponent<SelftCheckForMovementTag>(tank));
    EXPECT_TRUE(em.HasComponent<TargetMovementComponent>(tank));
    EXPECT_EQ(w.Get<ArmorComponent>(tank).armorValue, 60);
    EXPECT_EQ(w.Get<UnitComponent>(tank).type, UnitType::Vehicle);

    auto kids = em.GetBuffer<eng::Child>(tank);
    // An assertion rather than an expectation, because the next line indexes both children. Their
    // order matters too: the primary gun is expected first and the machine gun second.
    ASSERT_EQ(kids.Length(), 2);
    Entity main = kids[0].Value, mg = kids[1].Value;
    EXPECT_TRUE(w.Get<WeaponComponent>(main).primary);
    EXPECT_FALSE(w.Get<WeaponComponent>(mg).primary);
    EXPECT_EQ(w.Get<RotationComponent>(mg).maxRotationAngles, 270);
    EXPECT_FALSE(w.Get<WeaponComponent>(mg).haveSoundEffect);
    // The flag and the reference must agree: a weapon without a sound has a null prefab as well as
    // a false flag.
    EXPECT_TRUE(w.Get<WeaponComponent>(mg).shootSoundEffectPrefab.IsNull());
    // Health, armour, type and movement stay on the root, so a turret cannot be damaged or moved
    // as a unit of its own. Parent is the link from a turret back to its tank.
    for (Entity turret : {main, mg}) {
        EXPECT_FALSE(em.HasComponent<HealthComponent>(turret));
        EXPECT_FALSE(em.HasComponent<UnitComponent>(turret));
        EXPECT_FALSE(em.HasComponent<ArmorComponent>(turret));
        EXPECT_FALSE(em.HasComponent<TargetMovementComponent>(turret));
        EXPECT_EQ(w.Get<eng::Parent>(turret).Value, tank);
    }

    EXPECT_FALSE(em.HasComponent<TargetMovementComponent>(bunker));
    EXPECT_EQ(w.Get<UnitComponent>(bunker).type, UnitType::DefensiveStructure);
    EXPECT_EQ(w.Get<UnitComponent>(bunker).unitPrice, 300);
    ASSERT_EQ(em.GetBuffer<eng::Child>(bunker).Length(), 1);
    EXPECT_FALSE(w.Get<WeaponComponent>(em.GetBuffer<eng::Child>(bunker)[0].Value).haveVfxEffect);
}

TEST(UnitModel, ArmourRecordOfStructuresAndVehicles) {
    struct Case {
        float armor;
        bool structureHasArmour;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Structures get the record for armour above zero only. NaN compares false with everything, so
    // it lands with 0 and -1 on the side without a record.
    for (Case c : {Case{5, true}, Case{0, false}, Case{-1, false}, Case{nan, false}}) {
        SCOPED_TRACE(c.armor);
        eng::Scene scene;
        auto& dot = scene.CreateObject("Dot");
        dot.AddScript<DotAuthoring>().armor = c.armor;
        auto& gun = scene.CreateObject("Gun");
        gun.AddScript<SelfPropelledGunAuthoring>().armor = c.armor;
        auto& vehicle = scene.CreateObject("Vehicle");
        vehicle.AddScript<VehicleAuthoring>().armor = c.armor;

        BattleTestWorld w;
        // The context works on the world's entity manager and bakers, so it is declared after the
        // world and destroyed before it.
        eng::BakeContext context(w.em, w.bakers);
        EXPECT_EQ(w.em.HasComponent<ArmorComponent>(context.BakeTemplate(dot)), c.structureHasArmour);
        // Armoured vehicles always carry the record, even at 0.
        EXPECT_TRUE(w.em.HasComponent<ArmorComponent>(context.BakeTemplate(gun)));
        EXPECT_TRUE(w.em.HasComponent<ArmorComponent>(context.BakeTemplate(vehicle)));
    }
}

// A weapon with no shell assigned still bakes, with a null ShellPrefab. The warning has to contain
// the object's name, so that whoever edits the content can find the culprit.
TEST(UnitModel, WeaponWithoutShellWarnsAtLoadTime) {
    eng::Scene scene;
    auto& soldier = scene.CreateObject("Unarmed");
    soldier.AddScript<InfantryUnitAuthoring>();
    BattleTestWorld w;
    eng::BakeContext context(w.em, w.bakers);
    Entity e = context.BakeTemplate(soldier);
    EXPECT_TRUE(w.Get<WeaponComponent>(e).ShellPrefab.IsNull());
    ASSERT_EQ(context.Warnings().size(), 1u);
    EXPECT_NE(context.Warnings()[0].find("Unarmed"), std::string::npos);
}

TEST(UnitModel, ArmourFiguresTruncateTowardZero) {
    struct Case {
        float armor;
        int32_t expected;
    };
    // Truncation differs from flooring below zero: -3.7 gives -3, not -4. Infinity and NaN need
    // handling of their own, since converting them straight to an integer is undefined in C++; the
    // expected results are the largest int32_t and 0.
    for (Case c : {Case{12.9f, 12}, Case{-0.5f, 0}, Case{-3.7f, -3}, Case{0, 0},
                   Case{std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.armor);
        DotAuthoring dot;
        dot.armor = c.armor;
        VehicleAuthoring vehicle;
        vehicle.armor = c.armor;
        SelfPropelledGunAuthoring gun;
        gun.armor = c.armor;
        // The three armoured authoring types must convert alike, so the same input is compared
        // across them.
        EXPECT_EQ(dot.GetArmor(), c.expected);
        EXPECT_EQ(vehicle.GetArmor(), c.expected);
        EXPECT_EQ(gun.GetArmor(), c.expected);
    }
    InfantryUnitAuthoring infantry;
    EXPECT_EQ(infantry.GetArmor(), 0);
    EXPECT_EQ(infantry.GetUnitType(), UnitType::Infantry);
    EXPECT_EQ(DotAuthoring{}.GetUnitType(), UnitType::DefensiveStructure);
    EXPECT_EQ(VehicleAuthoring{}.GetUnitType(), UnitType::Vehicle);
    EXPECT_EQ(SelfPropelledGunAuthoring{}.GetUnitType(), UnitType::Vehicle);
}

TEST(UnitModel, ReadinessRefillsAndFiresInOneCall) {
    struct Case {
        int32_t ammo;
        float timer;
        bool ready;
        int32_t ammoAfter;
        float timerAfter;
    };
    // firerate 1, reloadTime 3, capacity 5
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With rounds left, the timer is held against firerate, and equality is enough: 2 rounds at 1
    // second is ready and changes nothing. With none left, it is held against reloadTime: 2.9
    // waits, while 3 refills to 5, resets the timer to 0 and returns true in the same call,
    // although 0 is below firerate. A count of -1 is treated as empty. A NaN timer is never ready
    // and leaves both fields untouched.
    for (Case c : {Case{2, 0.5f, false, 2, 0.5f}, Case{2, 1, true, 2, 1}, Case{0, 2.9f, false, 0, 2.9f},
                   Case{0, 3, true, 5, 0}, Case{-1, 4, true, 5, 0}, Case{2, nan, false, 2, nan},
                   Case{0, nan, false, 0, nan}}) {
        SCOPED_TRACE(testing::Message() << c.ammo << " " << c.timer);
        WeaponComponent w;
        w.firerate = 1;
        w.reloadTime = 3;
        w.ammoCapacity = 5;
        w.currentAmmo = c.ammo;
        w.timeAfterFirePassed = c.timer;
        EXPECT_EQ(w.IsReadyToFire(), c.ready);
        EXPECT_EQ(w.currentAmmo, c.ammoAfter);
        // NaN is unequal to itself, so EXPECT_EQ would fail even when the timer was rightly left
        // alone.
        if (std::isnan(c.timerAfter)) EXPECT_TRUE(std::isnan(w.timeAfterFirePassed));
        else EXPECT_EQ(w.timeAfterFirePassed, c.timerAfter);
    }
}

// With capacity 0 a refill adds nothing, so a shot takes the count from 0 to -1. The weapon must
// still count as reloading there; a test for exactly 0 would miss it.
TEST(UnitModel, EmptyMagazineWeaponFiresOnceEveryReload) {
    WeaponComponent w;
    w.firerate = 0.1f;
    w.reloadTime = 2;
    w.ammoCapacity = 0;
    w.timeAfterFirePassed = 2;
    ASSERT_TRUE(w.IsReadyToFire());
    EXPECT_EQ(w.currentAmmo, 0);
    w.Fire();
    EXPECT_EQ(w.currentAmmo, -1);
    EXPECT_TRUE(w.IsReloadingNow());
    // 1.9 is far beyond the firerate of 0.1, so the refusal shows that the reload time of 2
    // governs an empty weapon.
    w.timeAfterFirePassed = 1.9f;
    EXPECT_FALSE(w.IsReadyToFire());
    w.timeAfterFirePassed = 2;
    EXPECT_TRUE(w.IsReadyToFire());
}

TEST(UnitModel, DeathTestIsAtOrBelowZeroAndNeverNaN) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_TRUE((HealthComponent{0, 100}.haveDied()));
    EXPECT_TRUE((HealthComponent{-5, 100}.haveDied()));
    EXPECT_FALSE((HealthComponent{1e-6f, 100}.haveDied()));
    // Every ordered comparison with NaN is false, so a unit whose health became NaN could not die.
    // The damage tests guard against health reaching that state.
    EXPECT_FALSE((HealthComponent{std::numeric_limits<float>::quiet_NaN(), 100}.haveDied()));
}
