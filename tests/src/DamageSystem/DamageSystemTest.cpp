/*
 * Follows shells from placement to the damage they deal, mostly by stepping a whole battle world
 * and reading health afterwards. A shell's first damage update only records its position; later
 * ones test the segment from the recorded position to the current one, so a test needs at least
 * two steps before a hit. Two tests call DamageJob directly, one for the armour formula and one
 * for the lists it fills: hits are gathered per worker, and a run per shell tells which slice
 * belongs to it. The others cover splash, wrecks, hit effects and several hits in one update.
 */
#include <cmath>
#include <limits>

#include "Combat/ArmorComponent.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "DamageSystem/DamageJob.h"
#include "Shells/ShellComponent.h"
#include "engine/ecs/ThreadPool.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;
namespace math = eng::math;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest builds a new fixture for each test, so tests share neither world nor entities. The
// default speed of 0 in Shell leaves a shell where it was placed, which makes the outcome depend
// on position alone.
struct Damage : ::testing::Test {
    BattleTestWorld w;

    // A shell of the given template placed at `at`, flying +z, with its world matrix already set
    // there as the transform update after firing would set it.
    Entity Shell(const std::string& name, float3 at, float speed = 0,
                 eng::quaternion rotation = math::identity()) {
        return Place(w, w.em.Instantiate(w.Template(name)), at, speed, rotation);
    }
    // Static and given its world explicitly, because the worker-count test places shells in worlds
    // of its own instead of the fixture's.
    static Entity Place(BattleTestWorld& world, Entity shell, float3 at, float speed,
                        eng::quaternion rotation = math::identity()) {
        auto transform = eng::LocalTransform::FromPositionRotation(at, rotation);
        world.em.SetComponentData(shell, transform);
        world.em.SetComponentData(shell, eng::LocalToWorld{transform.ToMatrix()});
        // Reads the component, changes the speed and writes it back, so the damage, penetration
        // and other values of the template survive.
        auto values = world.Get<ShellComponent>(shell);
        values.speed = speed;
        world.em.SetComponentData(shell, values);
        return shell;
    }
    float Health(Entity e) { return w.Get<HealthComponent>(e).currentHealth; }
    void SetHealth(Entity e, float health) {
        auto h = w.Get<HealthComponent>(e);
        h.currentHealth = health;
        w.em.SetComponentData(e, h);
    }
};
}  // namespace

TEST(DamageJob, ArmourScalesDamageButNeverRaisesIt) {
    struct Case {
        float penetration;
        bool armored;
        float armor;
        float expected;
    };
    // The expected amounts fit the square of penetration over armour, capped at full damage: 20
    // against 40 gives 0.25 of 100, or 25, while 60 against 40 would give 225 and stays at 100.
    // Armour -20 against 10 also squares to 25. Zero against zero must give 100 instead of the NaN
    // of 0/0, and a null record means no reduction.
    for (Case c : {Case{20, true, 40, 25}, Case{40, true, 40, 100}, Case{60, true, 40, 100}, Case{20, false, 0, 100},
                   Case{5, true, 0, 100}, Case{0, true, 40, 0}, Case{0, true, 0, 100}, Case{10, true, -20, 25}}) {
        SCOPED_TRACE(testing::Message() << c.penetration << " vs " << c.armor);
        ArmorComponent armor{c.armor};
        float amount = DamageJob::DamageAfterArmor(100, c.penetration, c.armored ? &armor : nullptr);
        EXPECT_FALSE(std::isnan(amount));
        EXPECT_FLOAT_EQ(amount, c.expected);
    }
}

TEST_F(Damage, NewShellIsFirstSampledThenTestedFromItsMuzzlePosition) {
    Entity target = w.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    w.Settle();
    w.SetPlaying(false);
    Entity shell = Shell("test/shells/RifleBullet", {0, 1, 0});  // already inside the target
    w.Step();  // first damage update that sees it: sampling only
    EXPECT_TRUE(w.em.Exists(shell));
    EXPECT_TRUE(w.Get<ShellComponent>(shell).shellInited);
    EXPECT_EQ(w.Get<ShellComponent>(shell).previosFramePos, float3(0, 1, 0));
    EXPECT_EQ(Health(target), 100);
    // The shell has not moved, so the tested segment has no length. Starting inside the target
    // still counts as a hit, and the bullet's 30 damage takes health from 100 to 70.
    w.Step();
    EXPECT_FALSE(w.em.Exists(shell));
    EXPECT_EQ(Health(target), 70);
}

TEST_F(Damage, HitOnAWreckDealsNothingButEndsTheShellWithItsEffect) {
    Entity wreck = w.Spawn("test/units/AssaultGun", {0, 0, 10}, 0, CountryOwner::Ger);
    // Only the tag is added and health stays at 300, so the unchanged figure below shows that the
    // tag itself blocks damage, not an empty health value.
    w.em.AddComponent<DeadTag>(wreck);
    w.SetPlaying(false);
    w.Settle();
    Entity shell = Shell("test/shells/ArmourPiercing", {0, 1, 0}, 150);
    // Counted with the shell already present, so losing the shell and gaining one effect cancel
    // out.
    int before = w.em.EntityCount();
    w.Step(8);
    EXPECT_FALSE(w.em.Exists(shell));
    EXPECT_EQ(Health(wreck), 300);
    EXPECT_EQ(w.em.EntityCount(), before);  // the shell gone, its hit effect added
}

TEST_F(Damage, HitEffectStandsWhereTheShellIsWithItsRotation) {
    w.Spawn("test/units/Bunker", {0, 0, 10}, 0, CountryOwner::Ger);
    w.SetPlaying(false);
    w.Settle();
    Entity shell = Shell("test/shells/ArmourPiercing", {0, 1, 0}, 150);  // 2.5 units a frame
    std::vector<float3> seen;
    eng::LocalToWorld last;
    for (int i = 0; i < 10 && w.em.Exists(shell); ++i) {
        // Taken before each step, so after the loop it holds the matrix the shell had going into
        // the step that destroyed it. Positions advance as 0, 2.5, 5, 7.5, 10, so the segment
        // crossing the wall at 8 ends at 10.
        last = w.Get<eng::LocalToWorld>(shell);
        w.Step();
    }
    ASSERT_FALSE(w.em.Exists(shell));
    // Units drop out through their owner or health component. Other transforms may remain, so the
    // test relies on the effect, created last, standing at the end of the array.
    auto effects = eng::QueryBuilder().WithAll<eng::LocalTransform>().WithNone<OwnerComponent, HealthComponent>().Build(w.em).ToEntityArray();
    ASSERT_FALSE(effects.empty());
    auto effect = w.Get<eng::LocalTransform>(effects.back());
    // The bunker's wall is at z = 8; the effect stands at the end of the tested segment beyond it.
    EXPECT_GT(effect.Position.z, 8);
    EXPECT_NEAR(math::distance(effect.Position, last.Position()), 0, 1e-4);
    EXPECT_EQ(effect.Scale, 1);
}

TEST_F(Damage, SplashHitsEveryLivingBodyInTheSphereAtFullAmountByItsOwnArmour) {
    Entity nearInfantry = w.Spawn("test/units/Rifleman", {1, 0, 0}, 0, CountryOwner::Usa);
    Entity farInfantry = w.Spawn("test/units/Rifleman", {-2.9f, 0, 0}, 0, CountryOwner::Ger);
    Entity outside = w.Spawn("test/units/Rifleman", {5, 0, 0}, 0, CountryOwner::Ger);
    Entity dead = w.Spawn("test/units/Rifleman", {0, 0, 1.5f}, 0, CountryOwner::Ger);
    w.em.AddComponent<DeadTag>(dead);
    Entity armored = w.Spawn("test/units/AssaultGun", {0, 0, -3.5f}, 90, CountryOwner::Ger);  // armour 40
    // The ground has a collider but no health: it sets off the shell without being a victim. Its
    // top lies at y = 0, just under the shell's start at 0.5.
    auto ground = w.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld>();
    w.em.AddComponentData(ground, eng::PhysicsCollider::Single(eng::ColliderShape::Box({0, -0.5f, 0}, {50, 0.5f, 50})));
    w.SetPlaying(false);
    w.Settle();
    // Straight down onto the ground between them: 60 damage, penetration 50, radius 3.
    Entity shell = Shell("test/shells/HighExplosive", {0, 0.5f, 0}, 60, math::eulerDegrees({90, 0, 0}));
    w.Step(4);
    EXPECT_FALSE(w.em.Exists(shell));
    EXPECT_EQ(Health(nearInfantry), 40);  // friend or foe alike
    EXPECT_EQ(Health(farInfantry), 40);
    EXPECT_EQ(Health(outside), 100);
    EXPECT_EQ(Health(dead), 100);
    EXPECT_EQ(Health(armored), 240);  // penetration above armour: full damage
}

TEST_F(Damage, TwoHitsInOneUpdateAddUpWhateverTheWorkerCount) {
    // Both hits must come off the same health: 100 - 30 - 50 = 20. If one overwrote the other, 70
    // or 50 would remain.
    for (int workers : {1, 15}) {
        SCOPED_TRACE(workers);
        eng::JobSystem::SetWorkerCount(workers);
        BattleTestWorld local;
        Entity target = local.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
        local.SetPlaying(false);
        local.Settle();
        for (float damage : {30.0f, 50.0f}) {
            Entity shell = Place(local, local.em.Instantiate(local.Template("test/shells/RifleBullet")), {0, 1, 0}, 0);
            auto values = local.Get<ShellComponent>(shell);
            values.damage = damage;
            local.em.SetComponentData(shell, values);
        }
        local.Step(3);
        EXPECT_EQ(local.Get<HealthComponent>(target).currentHealth, 20);
    }
    // The worker count is set globally, so it is put back to keep later tests from running with
    // 15.
    eng::JobSystem::SetWorkerCount(0);
}

TEST(DamageJob, VictimListedTwiceInOneSplashIsDamagedOnce) {
    eng::EntityManager em;
    Entity victim = em.CreateEntity<HealthComponent>();
    em.SetComponentData(victim, HealthComponent{100, 100});
    eng::PhysicsWorld physics;
    auto body = eng::PhysicsCollider::Single(eng::ColliderShape::Sphere({0, 0, 0}, 0.5f));
    // One entity is registered as two bodies, and both lie within the splash radius of 5: even
    // from the end of the shell's path at y = -5, their surfaces are 4.5 and about 4.6 away.
    // Without removal of duplicates the victim would take 20 instead of 10.
    physics.AddBody(victim, math::trs({0, 0, 0}, math::identity()), body);
    physics.AddBody(victim, math::trs({1, 0, 0}, math::identity()), body);
    physics.Build();

    // Runs and impacts have one slot per shell, picked by the sort key; hits and blasts have one
    // list per worker. They are sized beforehand because the job holds pointers to them and writes
    // by index.
    std::vector<DamageJob::HitRun> runs(2);
    std::vector<std::vector<DamageJob::Hit>> hitsByWorker(size_t(eng::ThreadPool::MaxWorkers));
    std::vector<DamageJob::Impact> impacts(2);
    std::vector<DamageJob::Blast> blastsByWorker(size_t(eng::ThreadPool::MaxWorkers));
    DamageJob job{&physics, eng::ComponentLookup<HealthComponent>(em), eng::ComponentLookup<DeadTag>(em),
                  eng::ComponentLookup<ArmorComponent>(em), &runs, hitsByWorker.data(), impacts.data(),
                  blastsByWorker.data()};
    Entity shellEntity = em.CreateEntity();
    ShellComponent shell;
    shell.shellType = ShellType::splash;
    shell.damage = 10;
    shell.splashRadius = 5;
    // Marks the starting position as already sampled, so the first Execute tests the segment from
    // y = 5 to y = -5 at once.
    shell.shellInited = true;
    shell.previosFramePos = {0, 5, 0};
    eng::LocalToWorld at{math::trs({0, -5, 0}, math::identity())};
    // A second shell tested on the same worker hits the same victim: its hit counts too, though
    // the first one's already lies in the worker's list.
    ShellComponent second = shell;
    // The copy had to be made before this call, which moves previosFramePos to the current
    // position. A later copy would start at y = -5 and test a segment without length.
    job.Execute(shellEntity, eng::SortKey{0}, shell, at);
    job.Execute(shellEntity, eng::SortKey{1}, second, at);
    const std::vector<DamageJob::Hit>& hits = hitsByWorker[size_t(runs[0].worker)];
    ASSERT_EQ(runs[0].count, 1u);
    ASSERT_EQ(runs[1].count, 1u);
    ASSERT_EQ(runs[1].worker, runs[0].worker);
    // The runs lie back to back in one list. Duplicates are therefore dropped within a shell's own
    // run only; searching the whole list would lose the second shell's hit.
    EXPECT_EQ(runs[1].first, runs[0].first + 1);
    EXPECT_EQ(hits[runs[0].first].victim, victim);
    EXPECT_EQ(hits[runs[0].first].amount, 10);
    EXPECT_EQ(hits[runs[1].first].victim, victim);
    // The system applies the hits through these, with no look-up of its own.
    EXPECT_EQ(hits[runs[0].first].health, em.GetComponentPtr<HealthComponent>(victim));
    EXPECT_EQ(hits[runs[1].first].health, em.GetComponentPtr<HealthComponent>(victim));
    EXPECT_EQ(shell.previosFramePos, float3(0, -5, 0));
    EXPECT_TRUE(impacts[0].hit);
    EXPECT_EQ(impacts[0].shell, shellEntity);
    EXPECT_TRUE(impacts[1].hit);
}

TEST_F(Damage, HealthNeverBecomesNaN) {
    Entity target = w.Spawn("test/units/AssaultGun", {0, 0, 0}, 0, CountryOwner::Usa);
    auto armor = w.Get<ArmorComponent>(target);
    armor.armorValue = 0;
    w.em.SetComponentData(target, armor);
    // Infinite health minus infinite damage is NaN, and so is anything minus NaN damage;
    // penetration 0 against armour 0 adds a possible 0/0. Such health would fail the death test
    // forever.
    SetHealth(target, std::numeric_limits<float>::infinity());
    w.SetPlaying(false);
    w.Settle();
    for (float damage : {kNaN, std::numeric_limits<float>::infinity()}) {
        Entity shell = Shell("test/shells/RifleBullet", {0, 1, 0});
        auto values = w.Get<ShellComponent>(shell);
        values.damage = damage;
        values.penetration = 0;  // 0 against armour 0
        w.em.SetComponentData(shell, values);
    }
    w.Step(3);
    EXPECT_FALSE(std::isnan(Health(target)));
}

TEST_F(Damage, ShellsKeepFlyingAndKillingWhileTheGroupsAreOff) {
    Entity target = w.Spawn("test/units/Rifleman", {0, 0, 20}, 0, CountryOwner::Usa);
    // Below the bullet's 30 damage, so a single hit is enough to kill.
    SetHealth(target, 20);
    w.Settle();
    w.SetPlaying(false);
    w.world.GetExistingSystem<PreparationStateSystemGroup>()->Enabled = false;
    Entity shell = Shell("test/shells/RifleBullet", {0, 1, 0}, 120);
    // At speed 120 the shell covers 2 units a frame, so 15 steps allow for the 20 units to the
    // target, with some to spare for sampling and for tagging the dead.
    w.Step(15);
    EXPECT_FALSE(w.em.Exists(shell));
    EXPECT_LE(Health(target), 0);
    EXPECT_TRUE(w.em.HasComponent<DeadTag>(target));
}
