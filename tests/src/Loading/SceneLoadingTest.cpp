// Scene changes through "LoadingScene", the first scene's direct load, restarts, the progress
// display, the time scale and quitting, on scenes read from content files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "Loading/AppQuiter.h"
#include "Loading/ContinueLoadingScene.h"
#include "Loading/LoadingScripts.h"
#include "Loading/LoadingUiSetter.h"
#include "Loading/SceneLoader.h"
#include "Loading/SelfSceneLoader.h"
#include "Loading/TimeScaleSetter.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/localization/NumberFormat.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {

// A content folder of the test's own: the game's loading scene and its display, and small scenes.
class Loading : public ::testing::Test {
protected:
    // Created afresh for each test and deleted with all its contents in the destructor.
    std::filesystem::path root;
    eng::ScriptRegistry scripts;
    std::unique_ptr<eng::ContentDatabase> content;
    // The runtime receives a pointer to this, so the time scale belongs to the fixture and
    // outlives every scene change.
    eng::TimeState time;
    std::unique_ptr<eng::SceneRuntime> runtime;
    std::unique_ptr<eng::GameLoop> loop;
    std::vector<std::string> started;  // scenes in the order they started
    std::vector<std::string> info, errors;
    eng::Log::Sink previousLog;

    Loading() {
        // The pending scene name is static and would otherwise carry over from an earlier test in
        // the same process.
        SceneLoader::sceneAwaitingForLoad.reset();
        // The expected texts, such as "45.6 %", are written with a full stop, so the separator is
        // fixed here; the destructor sets it to the null character.
        eng::NumberFormat::SetDecimalSeparator('.');
        std::string pattern = (std::filesystem::temp_directory_path() / "loading-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
        // literal.
        root = mkdtemp(pattern.data());
        const std::filesystem::path game = BATTLE_CONTENT_DIR;
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "templates/ui");
        std::filesystem::copy_file(game / "scenes/LoadingScene.json", root / "scenes/LoadingScene.json");
        std::filesystem::copy_file(game / "templates/ui/LoadingDisplay.json", root / "templates/ui/LoadingDisplay.json");
        Write("A", R"({"objects": [{"name": "Go", "scripts": [
            {"type": "SceneLoader", "sceneToLoad": "B"}, {"type": "SelfSceneLoader"},
            {"type": "TimeScaleSetter", "SetTimescaleAtTheStart": true, "defaultTimeScale": 0.5}]}]})");
        // No file is written for "Nowhere", which makes this loader the failing case. The time
        // scale setter here has no fields, so it runs on its defaults.
        Write("B", R"({"objects": [{"name": "Here", "scripts": [{"type": "SelfSceneLoader"}, {"type": "TimeScaleSetter"},
            {"type": "SceneLoader", "sceneToLoad": "Nowhere"}]}]})");
        // A first scene: loads B directly, with the same display as the loading scene.
        std::ifstream in(game / "scenes/Startup.json");
        std::string startup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The 10 is the length of the name with its two quotes: 8 letters plus 2. If the startup
        // scene no longer held that text, find would return npos and replace would throw
        // std::out_of_range.
        startup.replace(startup.find("\"MainMenu\""), 10, "\"B\"");
        Write("Startup", startup);

        // Scene and template files name scripts by type, so the types are registered before any
        // content is read.
        RegisterGameScripts(scripts);
        RegisterLoadingScripts(scripts);
        content = std::make_unique<eng::ContentDatabase>(scripts, root);
        const auto templateErrors = content->LoadTemplates();
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(templateErrors.empty()) << templateErrors.front().ToString();
        runtime = std::make_unique<eng::SceneRuntime>(eng::SceneRuntime::Settings{content.get(), nullptr, nullptr, &time});
        // Subscribed before any scene is loaded, so the list also holds the scene that each test
        // starts with.
        runtime->sceneStarting.Subscribe([this](eng::Scene& s) { started.push_back(s.Name()); });
        loop = std::make_unique<eng::GameLoop>(*runtime);
        // Every level other than Info lands in errors, so a test that expects errors to be empty
        // also rejects those lines.
        previousLog = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            (level == eng::LogLevel::Info ? info : errors).emplace_back(line);
        });
    }
    ~Loading() override {
        // The loop was built on a reference to the runtime, so it goes first. The log sink is
        // restored only after the runtime is gone, which keeps lines logged during teardown in the
        // fixture's lists; those still exist at this point.
        loop.reset();
        runtime.reset();
        eng::Log::SetSink(previousLog);
        eng::NumberFormat::SetDecimalSeparator('\0');
        SceneLoader::sceneAwaitingForLoad.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything reads it.
        std::ofstream(root / "scenes" / (name + ".json")) << text;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) loop->Frame(1.0 / 60.0);
    }
    std::string Active() const { return runtime->ActiveScene().Name(); }
    template <class T>
    T* Find() const {
        return runtime->ActiveScene().FindObjectOfType<T>();
    }
    std::string PercentText() const {
        eng::GameObject* percent = runtime->ActiveScene().Find("Loading Display/Percent");
        // A missing display yields a text that no expectation matches, so the test fails with a
        // readable message instead of following a null pointer.
        return percent ? percent->GetScript<eng::Text>()->text : "no display";
    }
    float Fill() const {
        // Unlike the percent text, this requires the display to be present in the active scene.
        return runtime->ActiveScene().Find("Loading Display/Bar/Fill")->GetScript<eng::UiImage>()->fillAmount;
    }
};

TEST_F(Loading, ASceneChangePassesThroughTheLoadingSceneWhichShowsTheProgress) {
    ASSERT_TRUE(runtime->LoadScene("A"));
    Frame();
    Find<SceneLoader>()->LoadScene();  // the button
    // The call only stores the name; the active scene changes during the next frame.
    EXPECT_EQ(SceneLoader::sceneAwaitingForLoad, "B");
    Frame();
    ASSERT_EQ(Active(), "LoadingScene");
    std::vector<float> reports;
    // Subscribed after the scene has become active but before its first frame, otherwise the
    // report made in that frame would be missed.
    Find<ContinueLoadingScene>()->LoadingProgress.Subscribe([&](float p) { reports.push_back(p); });
    Frame();  // its start: the routine begins and reports at once
    EXPECT_EQ(reports, std::vector<float>{0.0f});
    EXPECT_EQ(PercentText(), "0.0 %");
    EXPECT_EQ(Fill(), 0.0f);
    Frame();  // the target is ready: activation allowed, no report
    // Still one report: the frame that switches to B adds none, so zero is the only progress value
    // seen in this run.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(started, (std::vector<std::string>{"A", "LoadingScene", "B"}));
    EXPECT_EQ(info, std::vector<std::string>{"0"});  // the display logs each report
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Loading, RestartStoresTheActiveScenesNameAndComesBackThroughTheLoadingScene) {
    ASSERT_TRUE(runtime->LoadScene("B"));
    // No frame has run yet, so a restart has to work directly after the load.
    Find<SelfSceneLoader>()->Restart();
    EXPECT_EQ(SceneLoader::sceneAwaitingForLoad, "B");
    // A change takes three frames in the test above: one to reach the loading scene, one for its
    // start and one to activate the target. Four leave one to spare.
    Frame(4);
    EXPECT_EQ(started, (std::vector<std::string>{"B", "LoadingScene", "B"}));
    EXPECT_EQ(Active(), "B");
    EXPECT_NE(runtime->ActiveScene().Find("Here"), nullptr);
}

TEST_F(Loading, TheFirstSceneLoadsItsSuccessorDirectly) {
    ASSERT_TRUE(runtime->LoadScene("Startup"));
    // The first frame starts the load and reports zero; the second one activates B.
    Frame();
    EXPECT_EQ(PercentText(), "0.0 %");
    Frame();
    EXPECT_EQ(started, (std::vector<std::string>{"Startup", "B"}));
    EXPECT_FALSE(SceneLoader::sceneAwaitingForLoad);  // no hand-over was needed
}

TEST_F(Loading, ANameThatIsNoSceneLoadsNothingAndTheLoadingSceneStays) {
    ASSERT_TRUE(runtime->LoadScene("B"));
    Find<SceneLoader>()->LoadScene();  // "Nowhere"
    // More frames than a successful change needs, so staying in the loading scene is not a matter
    // of stopping too early.
    Frame(5);
    EXPECT_EQ(Active(), "LoadingScene");
    EXPECT_EQ(PercentText(), "0.0 %");  // never reported
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Nowhere"), std::string::npos) << errors.back();
}

TEST_F(Loading, TheLoadingSceneEnteredWithoutAHandOverSaysSoAndStays) {
    ASSERT_TRUE(runtime->LoadScene("LoadingScene"));
    Frame(3);
    EXPECT_EQ(Active(), "LoadingScene");
    // Comparing the whole list also shows that the message is logged once, not again in each of
    // the three frames.
    EXPECT_EQ(errors, std::vector<std::string>{"LoadingScene: no scene was handed over to load"});
}

TEST_F(Loading, TheDisplayShowsOneDecimalAndFillsTheBar) {
    ASSERT_TRUE(runtime->LoadScene("LoadingScene"));
    auto* loader = Find<ContinueLoadingScene>();
    struct Case {
        float progress;
        const char* text;
        const char* logged;
    };
    // The text is rounded while the bar and the log keep the value: 0.8999 is 89.99 percent, shown
    // as 90.0 but logged as 0.8999.
    for (Case c : {Case{0.456f, "45.6 %", "0.456"}, Case{0.0f, "0.0 %", "0"}, Case{0.8999f, "90.0 %", "0.8999"},
                   Case{0.25f, "25.0 %", "0.25"}}) {
        // Emptied for each case, so the check below sees only the line logged by this report.
        info.clear();
        loader->LoadingProgress.Invoke(c.progress);
        EXPECT_EQ(PercentText(), c.text);
        EXPECT_FLOAT_EQ(Fill(), c.progress);
        EXPECT_EQ(info, std::vector<std::string>{c.logged});
    }
    // A disabled display hears no more.
    runtime->ActiveScene().FindObjectOfType<LoadingUiSetter>()->SetEnabled(false);
    loader->LoadingProgress.Invoke(0.5f);
    // The last case left 25.0 on display; a display still listening would now show 50.0.
    EXPECT_EQ(PercentText(), "25.0 %");
}

TEST_F(Loading, TheTimeScaleIsSetAtStartWhenAskedAndCarriesOverOtherwise) {
    ASSERT_TRUE(runtime->LoadScene("A"));
    Frame(2);
    EXPECT_FLOAT_EQ(time.timeScale(), 0.5f);
    // Each frame passes 1/60 s, so at half scale the scripts see 1/120 s.
    EXPECT_FLOAT_EQ(time.deltaTime(), 0.5f / 60.0f);
    Find<SceneLoader>()->LoadScene();
    Frame(5);
    ASSERT_EQ(Active(), "B");
    EXPECT_FLOAT_EQ(time.timeScale(), 0.5f);  // B does not set it
    // A button bound to the setter sets it at any time.
    eng::GameObject& o = runtime->ActiveScene().CreateObject("Speed");
    auto& button = o.AddScript<eng::Button>();
    // The call names its method by string and carries 2.0 as its float argument, which is the
    // scale expected after the press.
    button.onClick.push_back(eng::PersistentCall{Find<TimeScaleSetter>(), "SetTimeScale", false, 0, 2.0f, {}});
    button.Press();
    EXPECT_FLOAT_EQ(time.timeScale(), 2.0f);
}

TEST_F(Loading, QuitAsksTheLoopToStop) {
    ASSERT_TRUE(runtime->LoadScene("B"));
    auto& quitter = runtime->ActiveScene().CreateObject("Quit").AddScript<AppQuiter>();
    // The quit request is static. Clearing it first keeps an earlier request from satisfying the
    // check, and clearing it afterwards keeps this one from reaching later tests.
    eng::Application::ClearQuitRequest();
    quitter.Quit();
    EXPECT_TRUE(eng::Application::QuitRequested());
    eng::Application::ClearQuitRequest();
}

}  // namespace
