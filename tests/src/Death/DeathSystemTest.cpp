/*
 * Kills units in a test world by writing their health directly, steps the world and checks what
 * the death step leaves behind. Health at or below zero earns a unit its DeadTag; the same step
 * strips components, disarms child parts and creates the death sound and effects from templates.
 * The fixture holds the world and two helpers: one writes health, the other reads the tag. Tests
 * that count or compare take their reference values before the step, since dying changes both the
 * entity count and which queries a unit matches.
 */
#include <cmath>
#include <algorithm>
#include <limits>
#include <ranges>

#include "Audio/ECS/OnDeadAudioPlayComponent.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Death/VFX/DeadVFXBufferComponent.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;
namespace math = eng::math;

namespace {
// Tells the instances of test templates apart.
struct EffectId {
    // Tests set it on a template to 10 for the sound and to 1, 2 and 3 for the effects; an
    // instance is a copy and so carries the same number.
    int value = 0;
};

struct Death : ::testing::Test {
    BattleTestWorld w;

    // Get hands back a copy here, so the changed component has to be written back; its other
    // fields keep their values. Nothing dies yet: the tag appears only in the next Step.
    void SetHealth(Entity e, float health) {
        auto h = w.Get<HealthComponent>(e);
        h.currentHealth = health;
        w.em.SetComponentData(e, h);
    }
    // Asks for the tag, not the health: between SetHealth and Step a unit can have zero health and
    // still not count as dead.
    bool Dead(Entity e) { return w.em.HasComponent<DeadTag>(e); }
};
}  // namespace

TEST_F(Death, DiesAtZeroOrBelowAndNeverForNaN) {
    struct Case {
        float health;
        bool dies;
    };
    std::vector<std::pair<Entity, bool>> units;
    // The edges of `health <= 0`: -0.0f compares equal to 0 and dies, 1e-6f is just above and
    // lives. Every ordered comparison with NaN is false, so a NaN unit lives too; a condition
    // turned round to `!(health > 0)` would kill it.
    for (Case c : {Case{0, true}, Case{-0.0f, true}, Case{-50, true}, Case{1e-6f, false},
                   Case{std::numeric_limits<float>::quiet_NaN(), false}}) {
        // The list size serves as a running index, so the units stand at x = 0, 10, 20, 30 and 40.
        Entity e = w.Spawn("test/units/Bunker", {float(units.size()) * 10, 0, 0}, 0, CountryOwner::Sov);
        SetHealth(e, c.health);
        units.push_back({e, c.dies});
    }
    // Outside the battle too: the death step runs in every state.
    w.SetPlaying(false);
    w.Step();
    // The health is printed on failure because it is what tells the cases apart.
    for (auto [e, dies] : units) EXPECT_EQ(Dead(e), dies) << w.Get<HealthComponent>(e).currentHealth;
}

TEST_F(Death, ColliderStaysOnlyOnDeadVehicles) {
    struct Case {
        const char* name;
        bool keepsCollider;
    };
    std::vector<std::pair<Entity, bool>> units;
    // Two kinds that lose the collider and two that keep it, so neither removing it from everybody
    // nor leaving it on everybody would pass.
    for (Case c : {Case{"test/units/Rifleman", false}, Case{"test/units/Bunker", false},
                   Case{"test/units/TwinTurretTank", true}, Case{"test/units/AssaultGun", true}}) {
        Entity e = w.Spawn(c.name, {float(units.size()) * 10, 0, 0}, 0, CountryOwner::Ger);
        SetHealth(e, 0);
        units.push_back({e, c.keepsCollider});
    }
    // A body with health but no unit record loses its collider too.
    Entity bare = w.em.CreateEntity<eng::LocalTransform, eng::LocalToWorld, HealthComponent>();
    w.em.AddComponentData(bare, eng::PhysicsCollider::Single(eng::ColliderShape::Sphere({0, 0, 0}, 1)));
    units.push_back({bare, false});
    w.Step();
    // All five bodies die in the same step, so the rule has to be applied to each entity by
    // itself.
    for (auto [e, keeps] : units) {
        EXPECT_TRUE(Dead(e));
        EXPECT_EQ(w.em.HasComponent<eng::PhysicsCollider>(e), keeps);
    }
}

TEST_F(Death, DeadVehicleDisarmsItsTurretsAndKeepsEverythingElse) {
    // The heading of 30 makes the rotation check below mean something: a rotation reset to
    // identity would show.
    Entity tank = w.Spawn("test/units/TwinTurretTank", {0, 0, 0}, 30, CountryOwner::Ger);
    w.Settle();
    // Taken after Settle, so that only the one step with the death lies between the two readings.
    auto before = w.Get<eng::LocalTransform>(tank);
    SetHealth(tank, -1);
    w.Step();
    ASSERT_TRUE(Dead(tank));
    // The turrets are separate child entities. They lose the weapon and the rotation component but
    // keep their owner, and the tag goes to the tank alone.
    for (Entity turret : w.em.GetBuffer<eng::Child>(tank).AsSpan()
                             | std::views::transform([](const eng::Child& c) { return c.Value; })) {
        EXPECT_FALSE(w.em.HasComponent<WeaponComponent>(turret));
        EXPECT_FALSE(w.em.HasComponent<RotationComponent>(turret));
        EXPECT_EQ(w.Get<OwnerComponent>(turret).owner, CountryOwner::Ger);
        EXPECT_FALSE(Dead(turret));
    }
    // The health stays at -1; death does not clamp it to zero.
    EXPECT_EQ(w.Get<HealthComponent>(tank).currentHealth, -1);
    EXPECT_EQ(w.Get<UnitComponent>(tank).type, UnitType::Vehicle);
    EXPECT_EQ(w.Get<eng::LocalTransform>(tank).Position, before.Position);
    EXPECT_EQ(w.Get<eng::LocalTransform>(tank).Rotation, before.Rotation);
}

TEST_F(Death, DeathSoundAndEffectsSpawnWhereTheUnitStandsInBufferOrder) {
    Entity rifleman = w.Spawn("test/units/Rifleman", {4, 0, -7}, 45, CountryOwner::Usa);
    Entity sound = w.Get<OnDeadAudioPlayComponent>(rifleman).audioSourcePrefab;
    auto effects = w.em.GetBuffer<DeadVFXBufferComponent>(rifleman);
    ASSERT_EQ(effects.Length(), 3);
    // The template entities are copied into a vector first, so the loop that adds components to
    // them no longer reads the buffer.
    std::vector<Entity> templates;
    for (int i = 0; i < 3; ++i) templates.push_back(effects[i].value);
    // The ids follow the buffer index, 1 for slot 0 up to 3 for slot 2, which lets the checks
    // below read the spawn order from them.
    for (int i = 0; i < 3; ++i) w.em.AddComponentData(templates[size_t(i)], EffectId{i + 1});
    w.em.AddComponentData(sound, EffectId{10});
    // The tank names the same sound object: one shared template.
    EXPECT_EQ(w.Get<OnDeadAudioPlayComponent>(w.Template("test/units/TwinTurretTank")).audioSourcePrefab, sound);

    w.SetPlaying(false);
    w.Settle();
    SetHealth(rifleman, 0);
    w.Step();
    ASSERT_TRUE(Dead(rifleman));

    auto spawned = eng::QueryBuilder().WithAll<EffectId, eng::LocalTransform>().Build(w.em).ToEntityArray();
    std::sort(spawned.begin(), spawned.end());  // creation order in a world that freed no slots
    // One sound and three effects. The four templates carry an EffectId as well, so the count is
    // right only if the query leaves them out.
    ASSERT_EQ(spawned.size(), 4u);
    EXPECT_EQ(w.Get<EffectId>(spawned[0]).value, 10);  // the sound comes first
    auto soundAt = w.Get<eng::LocalTransform>(spawned[0]);
    EXPECT_EQ(soundAt.Position, float3(4, 0, -7));
    EXPECT_EQ(soundAt.Rotation, math::identity());
    // std::sin and std::cos take radians, so the heading's number 45 goes in as 45 rad: sin(-45)
    // is about -0.8509 and cos(-45) about 0.5253, the x and w expected below. The sound above
    // keeps the identity rotation instead.
    const eng::quaternion turned = math::quat(std::sin(-45.0f), 0, 0, std::cos(-45.0f));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(w.Get<EffectId>(spawned[size_t(i)]).value, i);
        auto at = w.Get<eng::LocalTransform>(spawned[size_t(i)]);
        EXPECT_EQ(at.Position, float3(4, 0, -7));
        EXPECT_NEAR(at.Rotation.x, -0.8509035f, 1e-5);
        EXPECT_NEAR(at.Rotation.w, 0.5253220f, 1e-5);
        // For unit quaternions a dot product of 1 also fixes the sign; the negated quaternion
        // would give -1.
        EXPECT_NEAR(math::dot(at.Rotation, turned), 1, 1e-5);
        EXPECT_EQ(at.Scale, 1);
    }
}

// Deaths across many chunks and workers are carried out in the order of the living units' query,
// whichever worker found each: the death sounds are made in that order.
TEST_F(Death, ManyDeathsOnManyWorkersAreCarriedOutInQueryOrder) {
    // The worker count is a static setting and not part of the world, which is why it is set to 0
    // again after the step.
    eng::JobSystem::SetWorkerCount(4);
    std::vector<Entity> units;
    // A grid of 20 by 20 with 3 between neighbours: unit 45 stands at x = 15, z = 6. No two units
    // share a position, so a position identifies its unit later on.
    for (int i = 0; i < 400; ++i)
        units.push_back(w.Spawn("test/units/Rifleman", {float(i % 20) * 3, 0, float(i / 20) * 3}, 0,
                                i % 2 ? CountryOwner::Usa : CountryOwner::Ger));
    w.em.AddComponentData(w.Get<OnDeadAudioPlayComponent>(units[0]).audioSourcePrefab, EffectId{10});
    w.SetPlaying(false);
    w.Settle();
    // Every third unit from 0 to 399, which makes 134 deaths spread over the whole range.
    for (size_t i = 0; i < units.size(); i += 3) SetHealth(units[i], -1);
    // Where each dying unit stands, in the query's order.
    std::vector<float3> expected;
    // Must be read before the step: afterwards the dying units carry DeadTag and no longer match
    // this query.
    auto living = eng::QueryBuilder().WithAll<HealthComponent>().WithNone<DeadTag>().Build(w.em);
    // With fewer chunks there would be little to divide among the workers, and the order would
    // prove nothing.
    ASSERT_GT(living.MatchingArchetypes().front()->Chunks().size(), 2u);
    for (Entity e : living.ToEntityArray())
        if (w.Get<HealthComponent>(e).currentHealth <= 0) expected.push_back(w.Get<eng::LocalTransform>(e).Position);
    w.Step();
    eng::JobSystem::SetWorkerCount(0);

    auto sounds = eng::QueryBuilder().WithAll<EffectId, eng::LocalTransform>().Build(w.em).ToEntityArray();
    // The tagged template has an EffectId too and must not be counted as a sound that was played.
    std::erase_if(sounds, [&](Entity e) { return w.em.HasComponent<eng::Prefab>(e); });
    std::sort(sounds.begin(), sounds.end());  // creation order in a world that freed no slots
    ASSERT_EQ(sounds.size(), expected.size());
    for (size_t i = 0; i < sounds.size(); ++i) EXPECT_EQ(w.Get<eng::LocalTransform>(sounds[i]).Position, expected[i]) << i;
}

TEST_F(Death, UnitWithoutSoundOrEffectsOnlyGetsTheRemovalsAndTheTag) {
    Entity bunker = w.Spawn("test/units/Bunker", {0, 0, 0}, 0, CountryOwner::Sov);
    w.SetPlaying(false);
    w.Settle();
    int before = w.em.EntityCount();
    SetHealth(bunker, 0);
    w.Step();
    EXPECT_TRUE(Dead(bunker));
    // An equal count shows that the death created nothing and that the bunker and its parts still
    // exist.
    EXPECT_EQ(w.em.EntityCount(), before);
    EXPECT_FALSE(w.em.HasComponent<WeaponComponent>(w.Parts(bunker)[0]));

    // Dead is final: never processed again, however low the health goes.
    Entity rifleman = w.Spawn("test/units/Rifleman", {10, 0, 0}, 0, CountryOwner::Usa);
    SetHealth(rifleman, 0);
    w.Step();
    // Taken after the first death, so it includes the sound and effects made by it. A second
    // processing would create them again and raise the count.
    int afterFirstDeath = w.em.EntityCount();
    SetHealth(rifleman, -100);
    w.Step(3);
    EXPECT_EQ(w.em.EntityCount(), afterFirstDeath);
}

TEST_F(Death, ABattleSystemSeesTheUnitDeadInTheFrameItDies) {
    Entity shooter = w.Spawn("test/units/Rifleman", {0, 0, 0}, 0, CountryOwner::Usa);
    // The victim is 10 away from the shooter and the next enemy about 13.4 (6 across, 12 ahead),
    // so the victim is the nearer target while it lives.
    Entity victim = w.Spawn("test/units/Rifleman", {0, 0, 10}, 180, CountryOwner::Ger);
    Entity next = w.Spawn("test/units/Rifleman", {6, 0, 12}, 180, CountryOwner::Ger);
    w.Settle();
    w.Step();
    ASSERT_EQ(w.Get<WeaponComponent>(shooter).TargetEnemy, victim);
    SetHealth(victim, 0);
    // A single step has to cover both the death and the new choice of target. This holds only if
    // the tag is in place before targeting runs in that frame.
    w.Step();
    EXPECT_TRUE(Dead(victim));
    EXPECT_EQ(w.Get<WeaponComponent>(shooter).TargetEnemy, next);
}

TEST_F(Death, HandPlacedArmiesFightUntilOneSideHasNoLivingUnit) {
    std::vector<Entity> units;
    for (int i = 0; i < 4; ++i) units.push_back(w.Spawn("test/units/Rifleman", {float(i) * 3, 0, 0}, 0, CountryOwner::Usa));
    units.push_back(w.Spawn("test/units/TwinTurretTank", {-6, 0, -2}, 0, CountryOwner::Usa));
    for (int i = 0; i < 4; ++i) units.push_back(w.Spawn("test/units/Rifleman", {float(i) * 3, 0, 16}, 180, CountryOwner::Ger));
    units.push_back(w.Spawn("test/units/AssaultGun", {14, 0, 20}, 200, CountryOwner::Ger));
    w.Settle();
    // Reads the owner of dead units as well, which works because they remain as entities and keep
    // their components.
    auto living = [&](CountryOwner side) {
        int n = 0;
        for (Entity e : units)
            if (w.Get<OwnerComponent>(e).owner == side && !Dead(e)) ++n;
        return n;
    };
    int frames = 0;
    // The limit of 18000 frames keeps a battle that never ends from hanging the test; the check
    // after the loop then fails and prints the frame count.
    while (living(CountryOwner::Usa) > 0 && living(CountryOwner::Ger) > 0 && frames < 60 * 300) {
        w.Step();
        ++frames;
    }
    EXPECT_TRUE(living(CountryOwner::Usa) == 0 || living(CountryOwner::Ger) == 0) << frames << " frames";
    // The wrecks stay where they stood.
    int wrecks = 0;
    for (Entity e : units) {
        ASSERT_TRUE(w.em.Exists(e));
        if (Dead(e)) ++wrecks;
    }
    // Each side has five units, four riflemen and a vehicle, so wiping out either one leaves at
    // least five dead.
    EXPECT_GE(wrecks, 5);
    // Index 4 is the tank, added after the four riflemen. Its position must be exactly the
    // starting one whether it survived or not.
    EXPECT_EQ(w.Get<eng::LocalTransform>(units[4]).Position, float3(-6, 0, -2));
}
