/*
 * Checks that the hash of a battle's entities follows their state. The fixture builds a generated
 * battle and runs it until shells are flying, then the main test takes a baseline hash and saves
 * the components it will touch. Each case edits one piece of state, expects a different hash,
 * restores the saved values and expects the baseline again. No frame is run between these steps,
 * so the edit is the only thing that can move the hash. A separate test covers the hash's text
 * form.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BattleSession.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/OwnerComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "GeneratedBattle.h"
#include "Shells/ShellComponent.h"
#include "WorldStateHash.h"
#include "engine/navigation/AgentBody.h"
#include "engine/transforms/Transforms.h"

namespace {

// A battle a second in, with shells in the air.
class WorldStateHashTest : public ::testing::Test {
protected:
    BattleSession session{BATTLE_CONTENT_DIR};
    // Bound to the session's entities when the fixture is built, so session must stay declared
    // above it.
    eng::EntityManager& em = session.Entities();

    void SetUp() override {
        ASSERT_TRUE(session.LoadContent().empty());
        GeneratedBattle battle;
        battle.unitsPerSide = 16;
        std::string error;
        session.LoadScene(battle.Build(session.Content(), error));
        session.StartBattle();
        // The test needs a live shell to edit, so the battle has to run long enough for weapons to
        // have fired.
        for (int i = 0; i < 50; ++i) session.Frame();
    }
    template <class... T>
    eng::Entity First() {
        // Dead entities are left out, which also means the picked unit starts without the DeadTag
        // that one case adds and restore takes off. With no match the expectation fails and Null
        // is returned, rather than reading the front of an empty array.
        auto all = eng::QueryBuilder().WithAll<T...>().template WithNone<DeadTag>().Build(em).ToEntityArray();
        EXPECT_FALSE(all.empty());
        return all.empty() ? eng::Entity::Null() : all.front();
    }
    // Edits a local copy and writes it back through SetComponentData. Callers name T themselves,
    // because it cannot be deduced from a lambda passed as a std::function.
    template <class T>
    void Change(eng::Entity e, const std::function<void(T&)>& edit) {
        T value = em.GetComponentData<T>(e);
        edit(value);
        em.SetComponentData(e, value);
    }
};

// Each piece of battle state moves the hash, and putting it back restores it: the hash reads the
// state and nothing else.
TEST_F(WorldStateHashTest, EveryPieceOfBattleStateCounts) {
    const uint64_t before = WorldStateHash::Of(em);
    // Hashing twice with nothing changed must agree, or the comparisons below would prove nothing.
    EXPECT_EQ(WorldStateHash::Of(em), before);
    // The picks are made separately because the components the cases edit need not sit on one
    // entity. The unit must also carry a LocalTransform and an OwnerComponent, which are read from
    // it below.
    const eng::Entity unit = First<UnitComponent, HealthComponent>();
    const eng::Entity weapon = First<WeaponComponent, RotationComponent>();
    const eng::Entity mover = First<TargetMovementComponent, eng::AgentBody>();
    const eng::Entity shell = First<ShellComponent>();

    // Everything the cases touch, to put back after each.
    const auto savedUnit = em.GetComponentData<eng::LocalTransform>(unit);
    const auto savedHealth = em.GetComponentData<HealthComponent>(unit);
    const auto savedOwner = em.GetComponentData<OwnerComponent>(unit);
    const auto savedWeapon = em.GetComponentData<WeaponComponent>(weapon);
    const auto savedAim = em.GetComponentData<RotationComponent>(weapon);
    const auto savedOrder = em.GetComponentData<TargetMovementComponent>(mover);
    const auto savedBody = em.GetComponentData<eng::AgentBody>(mover);
    const auto savedShell = em.GetComponentData<ShellComponent>(shell);
    // Writes back everything whichever case ran, so a case needs no undo of its own. The tag is
    // not a value to set, so it is removed, and only if present.
    auto restore = [&] {
        em.SetComponentData(unit, savedUnit), em.SetComponentData(unit, savedHealth), em.SetComponentData(unit, savedOwner);
        em.SetComponentData(weapon, savedWeapon), em.SetComponentData(weapon, savedAim);
        em.SetComponentData(mover, savedOrder), em.SetComponentData(mover, savedBody);
        em.SetComponentData(shell, savedShell);
        if (em.HasComponent<DeadTag>(unit)) em.RemoveComponent<DeadTag>(unit);
    };

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each edit has to leave a value different from the saved one. Flipping the lowest bit of the
    // random state always does; the owner case does so only while the picked unit does not already
    // belong to Sov.
    const Case cases[] = {
        {"position", [&] { Change<eng::LocalTransform>(unit, [](auto& t) { t.Position.x += 1; }); }},
        {"rotation", [&] { Change<eng::LocalTransform>(unit, [](auto& t) { t.Rotation.w += 0.5f; }); }},
        {"health", [&] { Change<HealthComponent>(unit, [](auto& h) { h.currentHealth -= 1; }); }},
        {"owner", [&] { Change<OwnerComponent>(unit, [](auto& o) { o.owner = CountryOwner::Sov; }); }},
        {"weapon timer", [&] { Change<WeaponComponent>(weapon, [](auto& w) { w.timeAfterFirePassed += 1; }); }},
        {"ammunition", [&] { Change<WeaponComponent>(weapon, [](auto& w) { w.currentAmmo += 1; }); }},
        {"target", [&] { Change<WeaponComponent>(weapon, [](auto& w) { w.TargetEnemy.Index += 1; }); }},
        {"random state", [&] { Change<WeaponComponent>(weapon, [](auto& w) { w.random.state ^= 1; }); }},
        {"aim", [&] { Change<RotationComponent>(weapon, [](auto& r) { r.targetRotation.y += 0.25f; }); }},
        {"move order", [&] { Change<TargetMovementComponent>(mover, [](auto& m) { m.moveTargetPosition.z += 1; }); }},
        {"agent velocity", [&] { Change<eng::AgentBody>(mover, [](auto& b) { b.Velocity.x += 1; }); }},
        {"shell age", [&] { Change<ShellComponent>(shell, [](auto& s) { s.livingTimer += 1; }); }},
        {"dead tag", [&] { em.AddComponent<DeadTag>(unit); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_NE(WorldStateHash::Of(em), before) << c.name;
        restore();
        // Besides testing the hash, this shows that the next case starts from the same baseline.
        EXPECT_EQ(WorldStateHash::Of(em), before) << c.name;
    }
}

// The value has 14 significant digits, so the two leading zeros show that the text is padded to
// full width.
TEST(WorldStateHashText, IsSixteenHexDigits) {
    EXPECT_EQ(WorldStateHash::ToHex(0x00ab00000000cd01ull), "00ab00000000cd01");
}

}  // namespace
