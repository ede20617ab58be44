// The interface language: chosen from the system's on the first run, restored, stepped through
// and stored only once applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Installers/LocaleSetterInstaller.h"
#include "Settings/InitialLocalizationSetter.h"
#include "Settings/LocaleSetter.h"
#include "Settings/LocaleSetterInUI.h"
#include "engine/core/StoredSettings.h"
#include "engine/di/SceneInjection.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"

namespace {

// Runs the language scripts through real frames of a small scene and checks which locales get
// selected and which index ends up in the settings. LanguageScene writes a throwaway strings
// folder, and Start wires the chosen scripts to its settings and localization. Because the
// localization completes at the render slot of a frame, a script waiting for it carries on in the
// next one, and the tests count frames to look before and after. A stored language is a position
// in the locale list, so the order here gives the expected numbers their meaning.
const std::vector<std::string> SevenLocales{"en", "ru", "fr", "de", "ja", "ko", "es"};

// A running scene over a strings folder with the given locales and a settings file of its own;
// the localization completes in each frame's render slot, as the interface does.
class LanguageScene {
public:
    std::filesystem::path folder;
    std::unique_ptr<eng::StoredSettings> settings;
    std::unique_ptr<eng::LocalizationSettings> localization;
    // Declared before `runtime`, which keeps its address and is therefore destroyed first.
    eng::TimeState time;
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{nullptr, nullptr, nullptr, &time}};
    eng::SceneInjection injection{runtime};
    eng::GameLoop loop{runtime};
    // Includes the localization's own first choice, so an empty list means that nobody even asked
    // it to initialise.
    std::vector<std::string> selections;  // every change of the selected locale

    explicit LanguageScene(const std::vector<std::string>& locales = SevenLocales, std::string system = "en") {
        // mkdtemp replaces the X's in place, so it needs a writable string, and it creates a
        // folder of a new name for each LanguageScene.
        std::string pattern = (std::filesystem::temp_directory_path() / "language-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::string list = "{\"locales\": [";
        // Two locales "en" and "ru" give {"locales": [{"code": "en"}, {"code": "ru"}]}; an empty
        // vector gives an empty array, which is still valid JSON.
        for (size_t i = 0; i < locales.size(); ++i) list += (i ? ", " : "") + std::string("{\"code\": \"") + locales[i] + "\"}";
        std::filesystem::create_directories(folder / "strings");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the localization is given the folder.
        std::ofstream(folder / "strings" / "locales.json") << list + "]}";
        settings = std::make_unique<eng::StoredSettings>(folder / "settings.json");
        localization = std::make_unique<eng::LocalizationSettings>(
            eng::LocalizationSettings::Options{folder / "strings", [system] { return system; }});
        // Subscribed before any frame has run, so the first choice is recorded too. This handler
        // and the render slot capture `this`, so a LanguageScene must stay where it was built.
        localization->SelectedLocaleChanged.Subscribe([this](const eng::Locale& l) { selections.push_back(l.code); });
        loop.render = [this] { localization->Update(); };
    }
    ~LanguageScene() {
        // The scripts hold plain pointers to the settings and the localization, so their scene
        // goes first, then the settings, then the folder with the file. remove_all takes an error
        // code because a destructor must not throw.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        settings.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A scene with the chosen scripts, started; nothing has run a frame yet.
    struct Scripts {
        // The scene owns the scripts. A pointer stays null for a script that was not asked for,
        // and must not be used after another Start has replaced the scene.
        InitialLocalizationSetter* initial = nullptr;
        LocaleSetter* setter = nullptr;
        LocaleSetterInUI* buttons = nullptr;
    };
    // `systemLanguage` goes to the first-run script alone, while the constructor's `system` goes
    // to the localization. Giving them different values shows which of the two made a selection.
    // Everything is wired before ReplaceScene, since the scripts start with their scene. Settings
    // and localization outlive the call, so a second Start acts as a later visit.
    Scripts Start(bool initial, bool setter, std::string systemLanguage = "en") {
        auto scene = std::make_unique<eng::Scene>("Settings");
        Scripts s;
        eng::GameObject& o = scene->CreateObject("Language");
        if (initial) {
            s.initial = &o.AddScript<InitialLocalizationSetter>();
            s.initial->settings = settings.get();
            s.initial->localization = localization.get();
            s.initial->systemLanguage = systemLanguage;
        }
        if (setter) {
            s.setter = &o.AddScript<LocaleSetter>();
            s.setter->settings = settings.get();
            s.setter->localization = localization.get();
            scene->CreateObject("Installers").AddScript<LocaleSetterInstaller>().localeSetter = s.setter;
            // The buttons get no setter here; it has to reach them by injection from the installer
            // above.
            s.buttons = &scene->CreateObject("Buttons").AddScript<LocaleSetterInUI>();
        }
        runtime.ReplaceScene(std::move(scene));
        return s;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) loop.Frame(1.0 / 60.0);
    }
    std::string Selected() const { return localization->SelectedLocale() ? localization->SelectedLocale()->code : "none"; }
    // Initialises the localization by hand if need be, since the list can be indexed only once it
    // is there. `index` must lie within it. The record is cleared last, so that it holds just what
    // follows.
    void Select(int index) {
        localization->InitializationOperation();
        localization->Update();
        localization->SetSelectedLocale(localization->AvailableLocales()[size_t(index)]);
        selections.clear();
    }
};

TEST(InitialLocalization, TheSystemLanguageMapsToItsIndex) {
    struct Case {
        const char* language;
        int index;
    };
    // The numbers are positions in SevenLocales; a language outside it, or an empty one, falls
    // back to 0, English.
    for (Case c : {Case{"ru", 1}, Case{"fr", 2}, Case{"de", 3}, Case{"ja", 4}, Case{"ko", 5}, Case{"es", 6},
                   Case{"en", 0}, Case{"zh", 0}, Case{"pt", 0}, Case{"", 0}})
        EXPECT_EQ(InitialLocalizationSetter::GetLocaleIndex(c.language), c.index) << c.language;
}

TEST(InitialLocalization, AFirstRunSelectsAndStoresTheSystemLanguageOnceTheLocalizationIsReady) {
    struct Case {
        const char* system;
        const char* selected;
        int stored;
    };
    // The localization is told "en" throughout, so "ja" can be selected only by the script.
    for (Case c : {Case{"ja", "ja", 4}, Case{"en", "en", 0}, Case{"zh", "en", 0}}) {
        // The package's own choice for a Chinese system is English too; "ja" it would choose itself.
        LanguageScene s(SevenLocales, "en");
        s.Start(true, false, c.system);
        EXPECT_FALSE(s.settings->HasKey(LocaleSetter::localeKey)) << c.system;
        s.Frame();  // the localization completes in this frame's render slot
        EXPECT_FALSE(s.settings->HasKey(LocaleSetter::localeKey)) << c.system;
        s.Frame();  // the routine resumes
        EXPECT_EQ(s.Selected(), c.selected) << c.system;
        ASSERT_TRUE(s.settings->HasKey(LocaleSetter::localeKey)) << c.system;
        EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), c.stored) << c.system;
    }
}

TEST(InitialLocalization, AnIndexBeyondTheListIsNeitherAppliedNorStored) {
    struct Case {
        std::vector<std::string> locales;
        const char* system;
        bool stored;
        int index;
    };
    // The script's index comes from a fixed mapping, not from a search of the list. "de" is 3 and
    // fits a list of five, while "ko" is 5 and lies beyond a list of three.
    const Case cases[] = {
        {{"en", "ru", "fr", "de", "ja"}, "de", true, 3},
        {{"en", "ru", "fr"}, "ko", false, 0},
    };
    for (const Case& c : cases) {
        LanguageScene s(c.locales, "en");
        s.Start(true, false, c.system);
        s.Frame(3);
        EXPECT_EQ(s.settings->HasKey(LocaleSetter::localeKey), c.stored) << c.system;
        if (c.stored) {
            EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), c.index);
        } else {
            // Nothing but the package's own choice when nothing could be applied.
            EXPECT_EQ(s.selections, std::vector<std::string>{"en"});
        }
    }
}

TEST(InitialLocalization, WithAStoredLanguageItDoesNothing) {
    LanguageScene s;
    s.settings->SetInt(LocaleSetter::localeKey, 2);
    // "ja" would map to 4, so the 2 read back below shows that the stored choice was left alone.
    s.Start(true, false, "ja");
    s.Frame(3);
    EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), 2);
    EXPECT_TRUE(s.selections.empty());  // it did not even wait for the localization
}

TEST(LocaleSetting, TheStoredLanguageIsAppliedAfterTheInitialisationWait) {
    LanguageScene s;
    s.settings->SetInt(LocaleSetter::localeKey, 2);
    s.Start(false, true);
    s.Frame();
    EXPECT_EQ(s.Selected(), "en");  // the package chose by itself; the routine still waits
    s.Frame();
    EXPECT_EQ(s.Selected(), "fr");
    EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), 2);
}

TEST(LocaleSetting, WithoutAStoredLanguageItRestoresNothing) {
    LanguageScene s;
    s.Start(false, true);
    s.Frame(3);
    EXPECT_FALSE(s.settings->HasKey(LocaleSetter::localeKey));
    EXPECT_TRUE(s.selections.empty());
}

TEST(LocaleSetting, OnAFirstRunWithBothScriptsOnlyTheFirstRunOneApplies) {
    LanguageScene s;
    s.Start(true, true, "ko");
    s.Frame(3);
    // The localization's own "en" comes first, then the first-run script's choice; a locale
    // applied by the other script would show up as a further entry.
    EXPECT_EQ(s.selections, (std::vector<std::string>{"en", "ko"}));
    EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), 5);
    // The next start of the scene restores it; the first-run script stays out.
    s.Start(true, true, "ru");
    s.Frame(2);
    EXPECT_EQ(s.Selected(), "ko");
    EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), 5);
}

TEST(LocaleSetting, AStoredIndexOutsideTheListSelectsAndStoresNothing) {
    LanguageScene s({"en", "ru", "fr"});
    // Three locales allow 0 to 2. The 9 is ignored but not corrected, so the file still holds it
    // afterwards.
    s.settings->SetInt(LocaleSetter::localeKey, 9);
    s.Start(false, true);
    s.Frame(3);
    EXPECT_EQ(s.selections, std::vector<std::string>{"en"});
    EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey), 9);
}

TEST(LocaleSetting, NextAndPreviousWrapAroundAndStoreWhatTheyApply) {
    struct Case {
        int from;  // -1: a locale outside the list is selected
        bool plus;
        int to;
    };
    // With seven locales, next from 6 wraps to 0 and previous from 0 wraps to 6. A selected locale
    // outside the list counts as position 0, so next gives 1 and previous gives 6.
    for (Case c : {Case{6, true, 0}, Case{0, false, 6}, Case{2, true, 3}, Case{3, false, 2}, Case{-1, true, 1},
                   Case{-1, false, 6}}) {
        LanguageScene s;
        LanguageScene::Scripts scripts = s.Start(false, true);
        s.Frame(2);
        // Needed for the -1 cases as well: it completes the initialisation before a locale is set
        // directly.
        s.Select(0);
        if (c.from >= 0) s.Select(c.from);
        else s.localization->SetSelectedLocale(eng::Locale{"pt", "Português"});
        // The buttons reach the setter through the installer.
        ASSERT_EQ(scripts.buttons->localeSetter, scripts.setter);
        if (c.plus) scripts.buttons->NextLocale();
        else scripts.buttons->PreviosLocale();
        // Already initialised: applied at once.
        EXPECT_EQ(s.Selected(), SevenLocales[size_t(c.to)]) << c.from << (c.plus ? " next" : " previous");
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(s.settings->GetInt(LocaleSetter::localeKey, -1), c.to);
    }
}

TEST(LocaleSetting, WithNoLocalesTheButtonsSelectNothing) {
    LanguageScene s(std::vector<std::string>{});
    LanguageScene::Scripts scripts = s.Start(false, true);
    s.Frame(2);
    scripts.buttons->NextLocale();
    scripts.buttons->PreviosLocale();
    // Gives a routine started by the buttons time to finish, so a late selection would be noticed.
    s.Frame(2);
    EXPECT_EQ(s.Selected(), "none");
    EXPECT_FALSE(s.settings->HasKey(LocaleSetter::localeKey));
}

TEST(LocaleSetting, ARoutineOfAnObjectGoneBeforeTheWaitEndsSelectsNothing) {
    LanguageScene s;
    s.settings->SetInt(LocaleSetter::localeKey, 4);
    LanguageScene::Scripts scripts = s.Start(false, true);
    // Switched off before the first frame, while the routine still waits. The "en" below shows
    // that the initialisation it asked for completes all the same, but the stored 4, "ja", is not
    // applied.
    scripts.setter->GetGameObject().SetActive(false);  // routines stop with the object
    s.Frame(3);
    EXPECT_EQ(s.selections, std::vector<std::string>{"en"});
}

}  // namespace
