/*
 * Plays the same battle with one worker thread and with fifteen and compares the final states byte
 * for byte. PlayBattle builds a world, steps it and writes out its entities with Append, so a
 * result that depends on how the jobs were scheduled shows up as a difference.
 */
#include <cstring>
#include <vector>

#include "Combat/HealthComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/WeaponComponent.h"
#include "Shells/ShellComponent.h"
#include "src/BattleTestWorld.h"

namespace {
template <class T>
void Append(std::vector<unsigned char>& out, const eng::EntityManager& em, eng::Entity e) {
    // An entity without the component leaves a single marker byte, so a missing component also
    // shows in the comparison.
    if (const T* p = em.GetComponentPtr<T>(e)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(p);
        out.insert(out.end(), bytes, bytes + sizeof(T));
    } else {
        out.push_back(0xEE);
    }
}

// The whole battle state after a few seconds, as bytes.
std::vector<unsigned char> PlayBattle(int workers) {
    // Set before the world is made, so all of its work runs with this count.
    eng::JobSystem::SetWorkerCount(workers);
    BattleTestWorld w;
    for (int i = 0; i < 8; ++i) w.Spawn("test/units/Rifleman", {float(i) * 2.5f, 0, 0}, 0, CountryOwner::Usa);
    w.Spawn("test/units/TwinTurretTank", {-6, 0, -3}, 10, CountryOwner::Usa);
    w.Spawn("test/units/AssaultGun", {24, 0, -3}, 350, CountryOwner::Usa);
    for (int i = 0; i < 8; ++i) w.Spawn("test/units/Rifleman", {float(i) * 2.5f, 0, 18}, 180, CountryOwner::Ger);
    w.Spawn("test/units/Bunker", {-6, 0, 24}, 180, CountryOwner::Ger);
    w.Spawn("test/units/TwinTurretTank", {22, 0, 24}, 200, CountryOwner::Ger);
    w.Settle();
    w.Step(600);
    std::vector<unsigned char> state;
    for (eng::Entity e : w.em.GetAllEntities()) {
        // The entity's own bytes go in too, so entities must also be created in the same order in
        // both runs.
        state.insert(state.end(), reinterpret_cast<unsigned char*>(&e), reinterpret_cast<unsigned char*>(&e) + sizeof(e));
        Append<eng::LocalTransform>(state, w.em, e);
        Append<WeaponComponent>(state, w.em, e);
        Append<RotationComponent>(state, w.em, e);
        Append<HealthComponent>(state, w.em, e);
        Append<ShellComponent>(state, w.em, e);
    }
    return state;
}
}  // namespace

TEST(BattleDeterminism, OneWorkerAndManyGiveTheSameBattle) {
    std::vector<unsigned char> one = PlayBattle(1);
    std::vector<unsigned char> many = PlayBattle(15);
    // Put back before the checks, because a failed ASSERT leaves the test at once.
    eng::JobSystem::SetWorkerCount(0);
    ASSERT_EQ(one.size(), many.size());
    // Compared as a plain truth value so that a failure does not print two long byte lists.
    EXPECT_TRUE(one == many);
}
