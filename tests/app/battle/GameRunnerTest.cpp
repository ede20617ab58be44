// The game mode started straight in a scene, as `battle --game --scene Level1` does.
#include "GameRunner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/StoredSettings.h"
#include "engine/localization/LocalizationSettings.h"
#include "tests/engine/core/CoreTestSupport.h"
#include "tests/engine/render/GlTestContext.h"

namespace {

TEST(GameRunner, AStoredLanguageOutsideTheListLeavesTheLocalizationsOwnChoice) {
    eng::test::TempDir dir;
    eng::LocalizationSettings localization(eng::LocalizationSettings::Options{
        std::filesystem::path(BATTLE_CONTENT_DIR) / "strings", [] { return std::string("en"); }});
    eng::StoredSettings settings(dir.path() / "settings.json");
    const struct {
        int stored;  // < -1: nothing stored
        const char* code;
    } cases[] = {{-2, "en"}, {3, "de"}, {99, "de"}, {-1, "de"}, {0, "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= -1) settings.SetInt("Locale", c.stored);
        GameRunner::ApplyStoredLanguage(localization, settings);
        ASSERT_NE(localization.SelectedLocale(), nullptr);
        EXPECT_EQ(localization.SelectedLocale()->code, c.code);
    }
}

TEST(GameRunner, ALevelStartedDirectlyShowsTheStoredLanguage) {
    // The game opens and closes its own window; a context kept to the end of the program keeps the
    // GL driver loaded, whose unloading leaks (see GlTestContext).
    REQUIRE_GL(eng::GlTestContext::Get());
    eng::test::TempDir dir;
    eng::test::ScopedEnv file("BATTLE_SETTINGS_FILE", (dir.path() / "settings.json").string());
    eng::test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    if (eng::StoredSettings::Default().filePath() != dir.path() / "settings.json")
        GTEST_SKIP() << "the game's settings were opened before this test (run it on its own)";
    eng::StoredSettings::Default().SetInt("Locale", 1);

    GameOptions options;
    options.startScene = "Level1";
    options.frames = 3;
    options.workers = 1;
    std::ostringstream out, err;
    ASSERT_EQ(GameRunner::Run(options, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("scene: Level1\n"), std::string::npos) << out.str();
    const eng::LocalizationSettings& localization = eng::LocalizationSettings::Default();
    ASSERT_GT(localization.AvailableLocales().size(), 1u);
    ASSERT_NE(localization.SelectedLocale(), nullptr);
    EXPECT_EQ(localization.SelectedLocale()->code, localization.AvailableLocales()[1].code);
}

}  // namespace
