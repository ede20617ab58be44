// The game's start as the game mode runs it, headless: the start-up scene leads to the main menu,
// and each menu button, clicked with the pointer, reaches its scene through the loading scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../engine/audio/RecordingAudioOutput.h"
#include "BattleSession.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/InputEvent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiSystem.h"

namespace {

class MainMenuTest : public ::testing::Test {
protected:
    BattleSession session{BATTLE_CONTENT_DIR};
    std::unique_ptr<eng::UiSystem> ui;
    std::vector<std::string> seen;  // the active scenes, in order, each once

    void SetUp() override {
        const std::vector<eng::ContentError> errors = session.LoadContent();
        ASSERT_TRUE(errors.empty()) << errors.front().ToString();
        ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&session.Runtime(), nullptr});
        session.Loop().render = [this] { ui->Frame(); };
        ASSERT_TRUE(session.LoadScene("Startup"));
    }
    void TearDown() override { session.Loop().render = nullptr; }

    std::string Active() { return session.Runtime().ActiveScene().Name(); }

    // Runs frames until `scene` is active; false when it is not within `limit` frames.
    bool RunUntil(const std::string& scene, int limit = 300) {
        for (int i = 0; i <= limit; ++i) {
            if (seen.empty() || seen.back() != Active()) seen.push_back(Active());
            if (Active() == scene) return true;
            session.Frame();
        }
        return false;
    }

    // Presses and releases the left button over the object's middle.
    void Click(const std::string& path) {
        eng::GameObject* object = session.Runtime().ActiveScene().Find(path);
        ASSERT_NE(object, nullptr) << path;
        const std::optional<eng::UiRect> rect = ui->ScreenRectOf(*object);
        ASSERT_TRUE(rect.has_value()) << path << " is not shown";
        const eng::float2 at = rect->Centre();
        session.Input().QueueFrame({eng::InputEvent::MouseMove(at), eng::InputEvent::MouseButtonDown(0)});
        session.Input().QueueFrame({eng::InputEvent::MouseButtonUp(0)});
    }
};

TEST_F(MainMenuTest, StartupLeadsToTheMainMenu) {
    ASSERT_TRUE(RunUntil("MainMenu")) << "still in " << Active();
    EXPECT_EQ(seen, (std::vector<std::string>{"Startup", "MainMenu"}));
}

TEST_F(MainMenuTest, EachMenuButtonReachesItsSceneThroughTheLoadingScene) {
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {
        {"Menu/Battle", "Level1"},
        {"Menu/Sandbox", "Sandbox"},
        {"Menu/Catalogue", "Preview"},
        {"Menu/Settings", "Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(RunUntil("MainMenu")) << "still in " << Active();
        seen.clear();
        Click(c.button);
        ASSERT_TRUE(RunUntil(c.scene)) << "still in " << Active();
        EXPECT_EQ(seen, (std::vector<std::string>{"MainMenu", "LoadingScene", c.scene}));
        // Back to the menu for the next button, as its own back buttons would.
        ASSERT_TRUE(session.LoadScene("MainMenu"));
    }
}

// The menus' sound as a player meets it: the menu music from the main menu on, a click for each
// button, the same music playing on through the settings and back, the battle music in a level.
TEST_F(MainMenuTest, ButtonsClickAndTheMenuMusicPlaysOnUntilTheBattle) {
    auto recording = std::make_unique<audiotest::RecordingAudioOutput>();
    audiotest::RecordingAudioOutput& output = *recording;
    eng::AudioDevice::SetOutput(std::move(recording));
    auto Count = [&](const std::string& clip, bool playingOnly) {
        int n = 0;
        for (const auto& v : output.voices) n += v.clip == clip && (v.playing || !playingOnly) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(RunUntil("MainMenu"));
    session.Frame();
    EXPECT_EQ(Count("sounds/MenuTheme.wav", true), 1);

    Click("Menu/Settings");
    ASSERT_TRUE(RunUntil("Settings"));
    session.Frame();
    EXPECT_EQ(Count("sounds/Click.wav", false), 1);
    Click("Settings Screen/Back");
    ASSERT_TRUE(RunUntil("MainMenu"));
    session.Frame();
    EXPECT_EQ(Count("sounds/Click.wav", false), 2);
    EXPECT_EQ(Count("sounds/MenuTheme.wav", false), 1) << "the music started again";
    EXPECT_EQ(Count("sounds/MenuTheme.wav", true), 1);

    Click("Menu/Battle");
    ASSERT_TRUE(RunUntil("Level1"));
    session.Frame();
    EXPECT_EQ(Count("sounds/MenuTheme.wav", true), 0);
    EXPECT_EQ(Count("sounds/BattleTheme.wav", true), 1);
    session.LoadScene("Startup");
    session.Frame();
    eng::AudioDevice::SetOutput(nullptr);
}

}  // namespace
