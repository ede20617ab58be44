// Levels played from scenario files in process, as `battle --scenario` plays them.
#include "LevelRunner.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <sstream>
#include <string>

#include "BattleRunner.h"
#include "BattleSession.h"
#include "Helpers/IMainCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/core/CoreTestSupport.h"
#include "tests/engine/render/GlTestContext.h"

namespace {

struct Played {
    int code = -1;
    std::string out, err;
};

Played Play(const std::string& scenario, const LevelScreen& screen = {}) {
    eng::test::TempDir dir;
    eng::test::WriteText(dir.path() / "play.json", scenario);
    BattleOptions options;
    options.scenario = (dir.path() / "play.json").string();
    options.workers = 1;
    std::ostringstream out, err;
    Played r;
    r.code = LevelRunner::Run(options, out, err, screen);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The ground point a player sees under the middle of an interface object at 1280 x 720.
std::string GroundUnder(const std::string& scene, const std::string& object) {
    BattleSession session{BATTLE_CONTENT_DIR};
    EXPECT_TRUE(session.LoadContent().empty());
    eng::UiSystem ui({&session.Runtime(), nullptr});
    EXPECT_TRUE(session.LoadScene(scene));
    const eng::GameObject* panel = session.Runtime().ActiveScene().Find(object);
    EXPECT_NE(panel, nullptr) << object;
    const std::optional<eng::UiRect> rect = panel ? ui.ScreenRectOf(*panel) : std::nullopt;
    EXPECT_TRUE(rect.has_value()) << object << " is not shown";
    const IMainCamera* camera = IMainCamera::Main();
    EXPECT_NE(camera, nullptr);
    if (!rect || !camera) return "[0, 0, 0]";
    const eng::Ray ray = camera->ScreenPointToRay(rect->Centre());
    const eng::float3 p = ray.GetPoint(-ray.origin.y / ray.direction.y);
    return "[" + std::to_string(p.x) + ", 0, " + std::to_string(p.z) + "]";
}

TEST(LevelRunner, ATapOverTheSpawnPanelIsSwallowedAndPlacesNothing) {
    const std::string under = GroundUnder("Sandbox", "HUD/Preparation Canvas/Spawn Panel");
    const Played r = Play(R"({ "scene": "Sandbox", "frames": 10, "actions": [
        { "frame": 2, "select": 0 },
        { "frame": 3, "tap": )" + under + R"( } ] })");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" swallowed by the interface\n"), std::string::npos) << r.out;
    // The field never heard of it: placement logs "touched" for every tap it handles.
    EXPECT_EQ(r.out.find("touched"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("placed:"), std::string::npos) << r.out;
}

TEST(LevelRunner, AStartBattleInTheFirstFrameStartsTheBattle) {
    // No unit of the player's side: the first count inside StartBattle loses the level, which
    // pauses it. Before the level has started, there would be no state to go to.
    const Played r = Play(R"({ "scene": "Level1", "frames": 5, "afterResult": 0, "actions": [
        { "frame": 1, "call": "Game Flow/Game States", "operation": "StartBattle" } ] })");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("t=0.02s battle started\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("t=0.02s result: Defeated\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nstate: Paused\n"), std::string::npos) << r.out;
}

TEST(LevelRunner, AScreenshotShowsTheLevelWithItsInterface) {
    REQUIRE_GL(eng::GlTestContext::Get());
    eng::test::TempDir dir;
    LevelScreen screen;
    screen.screenshot = (dir.path() / "level.png").string();
    screen.width = 320;
    screen.height = 180;
    const Played r = Play(R"({ "scene": "Level1", "frames": 3 })", screen);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\nscreenshot: " + screen.screenshot + "\n"), std::string::npos) << r.out;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(screen.screenshot.c_str(), &width, &height, &channels, 3);
    ASSERT_TRUE(pixels) << "no PNG at " << screen.screenshot;
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    // The spawn panel's dark grey at the bottom left, over the grass.
    const unsigned char* panel = pixels + 3 * ((height - 20) * width + 40);
    EXPECT_LT(int(panel[0]) + panel[1] + panel[2], 3 * 60) << int(panel[0]) << " " << int(panel[1]) << " " << int(panel[2]);
    stbi_image_free(pixels);
}

TEST(LevelRunner, AMissingScenarioFileIsNamedPlainly) {
    BattleOptions options;
    options.scenario = "/nonexistent/play.json";
    std::ostringstream out, err;
    EXPECT_EQ(LevelRunner::Run(options, out, err), 2);
    EXPECT_EQ(err.str(), "battle: there is no scenario file '/nonexistent/play.json'\n");
}

}  // namespace
