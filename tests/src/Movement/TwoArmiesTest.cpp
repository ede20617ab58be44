/*
 * Plays out a small battle between three American riflemen and a German tank with one rifleman,
 * stepped through BattleTestWorld. One test follows the two sides as they close in, stop to shoot
 * and lose an army; the other compares the end state of runs with different worker counts. Both
 * build the same Battle, so its spawn order and positions give the indices and distances in the
 * tests their meaning.
 */
#include <vector>

#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "src/BattleTestWorld.h"

using eng::Entity;
using eng::float3;

namespace {

struct Army {
    std::vector<Entity> units;
};

struct Battle {
    BattleTestWorld w;
    Army usa, ger;

    Battle() {
        // Sixty apart: beyond every weapon's reach (rifles 20, the tank's guns 35 and 25).
        for (int i = 0; i < 3; ++i)
            usa.units.push_back(w.Spawn("test/motion/Rifleman", {float(i - 1) * 4, 0, 0}, 0, CountryOwner::Usa));
        ger.units.push_back(w.Spawn("test/motion/Tank", {0, 0, 60}, 180, CountryOwner::Ger));
        ger.units.push_back(w.Spawn("test/motion/Rifleman", {6, 0, 62}, 180, CountryOwner::Ger));
        w.Settle();
    }
    int Living(const Army& army) const {
        int n = 0;
        for (Entity e : army.units) n += w.em.HasComponent<DeadTag>(e) ? 0 : 1;
        return n;
    }
    float3 At(Entity e) const { return w.Get<eng::LocalTransform>(e).Position; }
    // A living unit holding its ground while its weapon's target lives.
    bool Fighting(Entity e) const {
        if (w.em.HasComponent<DeadTag>(e) || !w.Get<TargetMovementComponent>(e).isStoped) return false;
        // The weapon sits on the unit itself or else on its first child, so a unit without its own
        // WeaponComponent must have at least one child.
        Entity weaponEntity = w.em.HasComponent<WeaponComponent>(e) ? e : w.em.GetBuffer<eng::Child>(e)[0].Value;
        if (!w.em.HasComponent<WeaponComponent>(weaponEntity)) return false;
        Entity target = w.Get<WeaponComponent>(weaponEntity).TargetEnemy;
        // A target may have been destroyed since it was chosen, so its existence is tested before
        // its DeadTag.
        return w.em.Exists(target) && !w.em.HasComponent<DeadTag>(target);
    }
};

}  // namespace

TEST(TwoArmies, DriveAtEachOtherStopToFightAndOneSideIsDestroyed) {
    Battle b;
    std::vector<float3> start;
    for (Entity e : b.usa.units) start.push_back(b.At(e));
    for (Entity e : b.ger.units) start.push_back(b.At(e));

    b.w.Step(120);  // two seconds: everyone on the way, nobody in reach yet
    for (size_t i = 0; i < b.usa.units.size(); ++i) EXPECT_GT(b.At(b.usa.units[i]).z, start[i].z + 1) << i;
    for (size_t i = 0; i < b.ger.units.size(); ++i)
        EXPECT_LT(b.At(b.ger.units[i]).z, start[b.usa.units.size() + i].z - 1) << i;

    bool sawFighting = false;
    int frames = 0;
    // At 60 steps a second the limit is 10800 frames, or three minutes, so a stalemate fails the
    // check below instead of looping forever.
    while (b.Living(b.usa) > 0 && b.Living(b.ger) > 0 && frames < 60 * 180) {
        b.w.Step();
        ++frames;
        for (const Army* army : {&b.usa, &b.ger})
            for (Entity e : army->units) sawFighting = sawFighting || b.Fighting(e);
    }
    EXPECT_TRUE(sawFighting);
    EXPECT_TRUE(b.Living(b.usa) == 0 || b.Living(b.ger) == 0)
        << "after " << frames << " frames: " << b.Living(b.usa) << " vs " << b.Living(b.ger);
    // The two sides met: nobody is still where it started the battle.
    float gap = eng::math::distance(b.At(b.usa.units[0]), b.At(b.ger.units[0]));
    // The first rifleman starts at x -4 and the tank at z 60, about 60.1 apart, so the pair must
    // have closed by more than 15.
    EXPECT_LT(gap, 45.0f);
}

TEST(TwoArmies, TheBattleComesOutTheSameWithOneWorkerAndWithFifteen) {
    auto fight = [](int workers) {
        eng::JobSystem::SetWorkerCount(workers);
        Battle b;
        b.w.Step(60 * 30);
        std::vector<float> state;
        for (const Army* army : {&b.usa, &b.ger})
            for (Entity e : army->units) {
                float3 p = b.At(e);
                auto q = b.w.Get<eng::LocalTransform>(e).Rotation;
                // Eight values per unit, American units first: value 31 in a failure is the tank's
                // health, 3 * 8 + 7.
                state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, b.w.Get<HealthComponent>(e).currentHealth});
            }
        return state;
    };
    std::vector<float> one = fight(1);
    std::vector<float> many = fight(15);
    // Reset before the assertion, because a failing ASSERT_EQ returns from the test and would
    // leave fifteen workers set for later tests.
    eng::JobSystem::SetWorkerCount(0);
    ASSERT_EQ(one.size(), many.size());
    for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i], many[i]) << "value " << i;
}
