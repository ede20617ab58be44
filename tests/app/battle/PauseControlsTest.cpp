// The pause and resume buttons of the levels, pressed with the pointer as a player would.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BattleSession.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "Gameplay/States/GameStatesMachine.h"
#include "Gameplay/States/PausedState.h"
#include "Gameplay/States/PlayingState.h"
#include "Helpers/IMainCamera.h"
#include "Spawning/Scripts/UnitsSpawner.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/InputEvent.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiSystem.h"

namespace {

// Runs the same battle once per level, with the scene name as the parameter. The UI is drawn from
// the session's render callback, and presses are queued as input and take effect as frames are
// run, so every helper that clicks also advances the game.
class PauseControls : public ::testing::TestWithParam<std::string> {
protected:
    // Declared before ui, which is given a pointer to this session's runtime; members are
    // destroyed in reverse order, so the UI goes first.
    BattleSession session{BATTLE_CONTENT_DIR};
    std::unique_ptr<eng::UiSystem> ui;

    void SetUp() override {
        ASSERT_TRUE(session.LoadContent().empty());
        ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&session.Runtime(), nullptr});
        session.Loop().render = [this] { ui->Frame(); };
        ASSERT_TRUE(session.LoadScene(GetParam()));
        session.Frame();
        session.Frame();
    }
    // The callback reaches ui through this fixture, so it is taken out before the members are
    // destroyed.
    void TearDown() override { session.Loop().render = nullptr; }

    eng::GameObject* Object(const std::string& path) { return session.Runtime().ActiveScene().Find(path); }
    // Empty both when the path finds no object and when the object has no rectangle on screen.
    std::optional<eng::UiRect> Shown(const std::string& path) {
        eng::GameObject* object = Object(path);
        return object ? ui->ScreenRectOf(*object) : std::nullopt;
    }
    // Press and release are queued as two separate input frames, and the two Frame calls after
    // them let the game take both before the caller looks at the result.
    void PressAt(eng::float2 pixel) {
        session.Input().QueueFrame({eng::InputEvent::MouseMove(pixel), eng::InputEvent::MouseButtonDown(0)});
        session.Input().QueueFrame({eng::InputEvent::MouseButtonUp(0)});
        session.Frame();
        session.Frame();
    }
    void Click(const std::string& path) {
        const std::optional<eng::UiRect> rect = Shown(path);
        // Stops before the empty optional is read. A fatal assertion leaves only this function, so
        // the calling test carries on to its own checks.
        ASSERT_TRUE(rect.has_value()) << path << " is not shown";
        PressAt(rect->Centre());
    }

    // Preparation, playing and locomotion groups, as the current state left them.
    std::string Groups() {
        // A group that does not exist in the world reads as "off", just like a disabled one.
        // Playing therefore gives "off on on".
        eng::World& world = session.World();
        auto on = [](const auto* group) { return group && group->Enabled ? "on" : "off"; };
        return std::string(on(world.GetExistingSystem<PreparationStateSystemGroup>())) + " " +
               on(world.GetExistingSystem<PlayingStateSystemGroup>()) + " " +
               on(world.GetExistingSystem<eng::AgentLocomotionSystemGroup>());
    }
};

TEST_P(PauseControls, PauseAndResumeButtonsStopAndRestartTheBattle) {
    GameStatesMachine* machine = session.Runtime().ActiveScene().FindObjectOfType<GameStatesMachine>();
    ASSERT_NE(machine, nullptr);
    // In preparation there is nothing to pause.
    EXPECT_FALSE(Shown("HUD/Pause Button Canvas/Pause").has_value());
    EXPECT_EQ(Groups(), "on off off");

    // A rifleman of the player's own, so the battle is not lost at its first count; in the
    // sandbox one for the other side too, or it is won there.
    session.Runtime().ActiveScene().FindObjectOfType<UnitsSpawner>()->SelectUnit(0);
    const bool sandbox = GetParam() == "Sandbox";
    // The sandbox presses both zones. A level presses only (-12, 0, -25), because the loop breaks
    // at the second zone, whose z is 35.
    for (const eng::float3 zone : {sandbox ? eng::float3(0, 0, -35) : eng::float3(-12, 0, -25), eng::float3(0, 0, 35)}) {
        if (!sandbox && zone.z > 0) break;
        // The zones are world points but PressAt wants pixels, so the camera projects them first.
        const eng::float3 pixel = IMainCamera::Main()->WorldToScreenPoint(zone);
        PressAt({pixel.x, pixel.y});
    }
    for (int i = 0; i < 5; ++i) session.Frame();  // the sandbox's owner stamps
    // Strictly more, so at least 2 units in the sandbox and 7 in Level1 must exist before the
    // battle is started.
    ASSERT_GT(eng::QueryBuilder().WithAll<UnitComponent>().Build(session.Entities()).CalculateEntityCount(), sandbox ? 1 : 6);
    Click("HUD/Preparation Canvas/Start Battle");
    ASSERT_EQ(machine->CurrentState(), machine->State<PlayingState>());
    EXPECT_EQ(Groups(), "off on on");
    EXPECT_FALSE(Shown("HUD/Paused Canvas").has_value());

    // Kept from before the pause, so the same spot can be pressed again once the shade lies over
    // it.
    const eng::UiRect pause = *Shown("HUD/Pause Button Canvas/Pause");
    Click("HUD/Pause Button Canvas/Pause");
    EXPECT_EQ(machine->CurrentState(), machine->State<PausedState>());
    EXPECT_EQ(Groups(), "off off off");
    EXPECT_TRUE(Shown("HUD/Paused Canvas/Panel/Resume").has_value());
    // The shade takes the pointer: pausing again is not reachable while paused.
    PressAt(pause.Centre());
    // The current state would be PausedState even if the second press had paused again, so the
    // previous state is checked instead.
    EXPECT_EQ(machine->PreviousState(), machine->State<PlayingState>());

    Click("HUD/Paused Canvas/Panel/Resume");
    EXPECT_EQ(machine->CurrentState(), machine->State<PlayingState>());
    EXPECT_EQ(Groups(), "off on on");
    EXPECT_FALSE(Shown("HUD/Paused Canvas").has_value());
    EXPECT_TRUE(Shown("HUD/Pause Button Canvas/Pause").has_value());
}

// The names are both the scene to load and the value the test compares to choose its zones and
// unit count.
INSTANTIATE_TEST_SUITE_P(Levels, PauseControls, ::testing::Values("Level1", "Sandbox"));

}  // namespace
