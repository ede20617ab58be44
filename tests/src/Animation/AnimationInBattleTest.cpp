/*
 * Runs the animation systems in a whole battle world, where system order decides the frame in
 * which a death becomes visible. One test checks that order by name; the others spawn a unit, set
 * its health to zero and step on, comparing the clip asked for in AnimatorControl with the clip
 * shown in AnimatorPlayback. Crew requests come before the animator in a frame and infantry
 * requests after it, so infantry show theirs one frame after asking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Animation/InfantryAnimationState.h"
#include "Animation/VehicleCrewAnimationState.h"
#include "Animation/VehicleCrewAnimationTag.h"
#include "src/BattleTestWorld.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "engine/animation/Animation.h"

namespace {

// Where each name first appears in the frame order, one name per line.
std::vector<size_t> Positions(const std::string& order, const std::vector<std::string>& names) {
    std::vector<size_t> out;
    for (const auto& n : names) {
        // The leading space and the newline force a whole-name match: AnimationSetterSystem is
        // also the tail of VehicleCrewAnimationSetterSystem, which stands earlier in the order. A
        // missing name adds npos, so the result keeps one entry per name.
        size_t p = order.find(" " + n + "\n");
        EXPECT_NE(p, std::string::npos) << n << " missing from\n" << order;
        out.push_back(p);
    }
    return out;
}

class AnimationInBattle : public ::testing::Test {
protected:
    BattleTestWorld battle;

    // A name is turned into its index in battle.Parts(), so the list must follow the template's
    // order. An unknown name gives a null entity.
    eng::Entity Part(eng::Entity root, const char* name) {
        // Template order: Driver, Hatch, Commander, Turret, Gunner; objects without authoring
        // have entities too.
        const std::vector<std::string> names{"Driver", "Hatch", "Commander", "Turret", "Gunner"};
        auto parts = battle.Parts(root);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return parts.at(i);
        return eng::Entity::Null();
    }
    eng::AnimatorControl Control(eng::Entity e) { return battle.Get<eng::AnimatorControl>(e); }
    eng::AnimatorPlayback Shown(eng::Entity e) { return battle.Get<eng::AnimatorPlayback>(e); }
    // Only the health changes here; DeadTag is added during the next Step by the battle's own
    // systems.
    void Kill(eng::Entity e) {
        auto h = battle.Get<HealthComponent>(e);
        h.currentHealth = 0;
        battle.em.SetComponentData(e, h);
    }
};

TEST_F(AnimationInBattle, SystemsRunInTheFrameOrder) {
    std::string order = battle.world.DescribeOrder();
    auto p = Positions(order, {"DamageSystem", "VehicleCrewAnimationSetterSystem", "AnimatorSystem", "DeathSystem",
                               "AudioSystem", "PlayingStateSystemGroup", "RotationSystem", "SpatialSystem",
                               "AnimationSetterSystem", "MovementSystem", "CombatSystem", "TransformSystemGroup"});
    for (size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1], p[i]) << i << "\n" << order;
}

TEST_F(AnimationInBattle, CrewDiesTheFrameAfterItsVehicleInAnyGameState) {
    // The spawn below relies on the test content, so errors in it end the test here.
    ASSERT_EQ(battle.TestContentErrors(), "");
    battle.SetPlaying(false);  // paused or in preparation: the crew still reacts
    eng::Entity tank = battle.Spawn("test/presentation/CrewTank", {0, 0, 0});
    battle.Step();
    eng::Entity driver = Part(tank, "Driver");
    eng::Entity commander = Part(tank, "Commander");
    eng::Entity gunner = Part(tank, "Gunner");
    for (eng::Entity e : {driver, commander, gunner}) ASSERT_TRUE(battle.em.HasComponent<VehicleCrewAnimationTag>(e));
    EXPECT_EQ(battle.Get<eng::Parent>(gunner).Value, Part(tank, "Turret"));  // not straight to the root
    EXPECT_EQ(battle.Get<eng::Parent>(commander).Value, tank);               // the hatch does not move

    Kill(tank);
    battle.Step();  // the death frame: the crew setter ran before the death
    ASSERT_TRUE(battle.em.HasComponent<DeadTag>(tank));
    for (eng::Entity e : {driver, commander, gunner}) EXPECT_EQ(Control(e).clipIndex, 0);
    battle.Step();  // requested and shown in the same frame
    for (eng::Entity e : {driver, commander, gunner}) {
        EXPECT_EQ(Control(e).clipIndex, int(VehicleCrewAnimationState::Dying));
        EXPECT_EQ(Shown(e).currentClip, int(VehicleCrewAnimationState::Dying));
    }
    // The dying clip does not loop: the figure lies still.
    battle.Step(120);
    EXPECT_TRUE(Shown(driver).holding);
    EXPECT_FLOAT_EQ(Shown(driver).currentTime, 1.0f);
}

TEST_F(AnimationInBattle, InfantryShowsIdleUntilTheBattleAndDyingFromTheFrameAfterDeath) {
    ASSERT_EQ(battle.TestContentErrors(), "");
    eng::Entity rifleman = battle.Spawn("test/presentation/Rifleman", {0, 0, 0});
    battle.Settle();
    EXPECT_EQ(Shown(rifleman).currentClip, int(InfantryAnimationState::Idle));
    eng::Entity rifle = battle.Parts(rifleman).at(0);
    EXPECT_EQ(battle.Get<eng::AttachmentAnchor>(rifle).anchorIndex, 0);

    // Infantry clips are requested only in the playing state, so without this the death would ask
    // for nothing.
    battle.SetPlaying(true);
    Kill(rifleman);
    battle.Step();
    // DeathSystem runs before AnimationSetterSystem, so the request is made in the death frame
    // itself. AnimatorSystem ran earlier in that frame and picks the request up in the next one.
    EXPECT_EQ(Control(rifleman).clipIndex, int(InfantryAnimationState::Dying));
    EXPECT_NE(Shown(rifleman).currentClip, int(InfantryAnimationState::Dying));
    battle.Step();
    EXPECT_EQ(Shown(rifleman).currentClip, int(InfantryAnimationState::Dying));
}

}  // namespace
