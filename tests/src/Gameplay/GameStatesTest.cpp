/*
 * Walks the state machine through short sequences of start, pause and unpause and checks where it
 * ends up. A state shows in three places that must agree: the machine's current state, the system
 * groups enabled in the world, and whether units can still be placed. Every sequence gets a fresh
 * scene, because a started battle closes placing and removes the spawn zones for good.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gameplay/States/PausedState.h"
#include "Gameplay/States/PlayingState.h"
#include "Gameplay/States/PreparationState.h"
#include "Spawning/ECS/SpawnZoneComponent.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"
#include "src/MatchScene.h"

namespace {

enum class Op { StartBattle, Pause, Unpause };
enum class Expected { Preparation, Playing, Paused };

// The defaulted comparison covers all three flags, so one EXPECT_EQ checks the whole set.
struct Groups {
    bool preparation, playing, locomotion;
    friend bool operator==(const Groups&, const Groups&) = default;
};

// Dereferences each lookup without a check, so the three groups must already exist in the world,
// as they do once the scene has started.
Groups GroupsOf(const MatchScene& s) {
    return {s.w.world.GetExistingSystem<PreparationStateSystemGroup>()->Enabled,
            s.w.world.GetExistingSystem<PlayingStateSystemGroup>()->Enabled,
            s.w.world.GetExistingSystem<eng::AgentLocomotionSystemGroup>()->Enabled};
}

}  // namespace

TEST(GameStates, PauseAndUnpauseFollowThePreviousStatesClass) {
    struct Case {
        const char* name;
        std::vector<Op> ops;
        Expected state;
    };
    // Unpause goes to whatever state came before. After StartBattle, Pause, Pause the previous
    // state is the paused one itself, so Unpause stays paused. After StartBattle alone it is
    // preparation, so Unpause leaves the battle.
    const std::vector<Case> cases{
        {"at start", {}, Expected::Preparation},
        {"unpause with no previous state does nothing", {Op::Unpause}, Expected::Preparation},
        {"battle", {Op::StartBattle}, Expected::Playing},
        {"pause in battle", {Op::StartBattle, Op::Pause}, Expected::Paused},
        {"unpause returns to the battle", {Op::StartBattle, Op::Pause, Op::Unpause}, Expected::Playing},
        {"second pause is its own previous state", {Op::StartBattle, Op::Pause, Op::Pause, Op::Unpause},
         Expected::Paused},
        {"unpause in battle goes back to preparation", {Op::StartBattle, Op::Unpause}, Expected::Preparation},
        {"pause in preparation and back", {Op::Pause, Op::Unpause}, Expected::Preparation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchScene s;
        s.Start({});
        // Both sides on the field, far apart, so that no count decides the battle.
        s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -80}, CountryOwner::Ger);
        s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 80}, CountryOwner::Usa);
        bool started = false;
        for (Op op : c.ops) {
            if (op == Op::StartBattle) {
                started = true;
                s.machine->StartBattle();
            }
            if (op == Op::Pause) s.machine->Pause();
            if (op == Op::Unpause) s.machine->Unpause();
            // A frame after every operation lets the world run in the new state before the next
            // change.
            s.Frame(1);
        }

        // Starts from the paused state and is replaced for the other two expectations.
        const BaseState* expected = s.machine->State<PausedState>();
        if (c.state == Expected::Preparation) expected = s.machine->State<PreparationState>();
        if (c.state == Expected::Playing) expected = s.machine->State<PlayingState>();
        EXPECT_EQ(s.machine->CurrentState(), expected);
        // Locomotion runs only together with the playing group; in a pause all three are off.
        const Groups groups = c.state == Expected::Preparation ? Groups{true, false, false}
                              : c.state == Expected::Playing   ? Groups{false, true, true}
                                                               : Groups{false, false, false};
        EXPECT_EQ(GroupsOf(s), groups);
        // Starting the battle ends placing for good, whatever state follows.
        EXPECT_EQ(s.controller->IsEnabled(), !started);
        // The scene starts with two zones, and StartBattle removes both.
        EXPECT_EQ(s.w.Count<SpawnZoneComponent>(), started ? 0 : 2);
        // This is the outcome, not the state: it reads Playing in preparation and in a pause too,
        // as long as nobody has won or lost.
        EXPECT_EQ(s.status->status(), GameStatus::Playing);
    }
}

TEST(GameStates, EveryStartBattleRaisesBattleStartedAndASecondOneCountsTwiceAsOften) {
    MatchScene s;
    s.Start({});
    s.PlaceInAdvance("catalogue/test/Tank", {0, 0, -80}, CountryOwner::Ger);
    s.PlaceInAdvance("catalogue/test/Rifleman", {0, 0, 80}, CountryOwner::Usa);
    int started = 0;
    s.machine->BattleStarted.Subscribe([&] { ++started; });

    s.machine->StartBattle();
    s.machine->StartBattle();
    s.Frame(32);  // half a second

    EXPECT_EQ(started, 2);
    // Each call counts once at once, which makes two. Each also starts its own half-second
    // repetition, and both come due within the 32 frames: four in all.
    EXPECT_EQ(s.counts.size(), 4u);
}
