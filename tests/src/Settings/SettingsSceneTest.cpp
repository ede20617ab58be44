// The game's settings scene worked with the pointer: the language buttons and the volume sliders
// with their percentages, against a settings file and a mixer of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Audio/Scripts/AudioMixerManager.h"
#include "Audio/Scripts/BasicAudioPlayer.h"
#include "Audio/Scripts/MusicAudioPlayer.h"
#include "Settings/LocaleSetter.h"
#include "Settings/VolumeSlider.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/StoredSettings.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/NumberFormat.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "src/MatchScene.h"

namespace {

// Loads the game's Settings scene from content, works it through a scripted pointer and checks the
// texts shown, the values stored and the level in the mixer. A test stores the values it wants
// first and then calls Start, which swaps in the test's settings and mixer before the scripts
// begin; RectOf and Click need the interface that Start creates. The locale belongs to a
// process-wide object, so the constructor resets it for each test.
class SettingsScene : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::unique_ptr<eng::StoredSettings> settings;
    // Declared before `s`, whose scripts are given its address, so that it is destroyed after
    // them.
    eng::AudioMixer mixer;
    MatchScene s;
    eng::ScriptedPointer pointer{s.input};

    SettingsScene() {
        // Fixes the separator so that texts such as "25.0 %" do not depend on the locale of the
        // machine or on the selected language.
        eng::NumberFormat::SetDecimalSeparator('.');
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-scene-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        settings = std::make_unique<eng::StoredSettings>(folder / "settings.json");
        eng::LocalizationSettings& l = eng::LocalizationSettings::Default();
        l.InitializationOperation();
        // Completes the operation requested above; the list of locales is indexed right after.
        l.Update();
        l.SetSelectedLocale(l.AvailableLocales()[0]);
    }
    ~SettingsScene() override {
        // The scene goes first, while the settings its scripts point to still exist; then the
        // interface, while the runtime it was given is still there.
        s.runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        s.ui.reset();
        eng::NumberFormat::SetDecimalSeparator('\0');
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The scene read from content, pointed at the test's settings and mixer, then started.
    void Start() {
        std::vector<eng::ContentError> errors;
        std::unique_ptr<eng::Scene> scene = s.w.content->LoadScene("Settings", errors);
        ASSERT_NE(scene, nullptr) << errors.front().ToString();
        // Done before ReplaceScene, so that the scripts do not start on the player's own settings.
        for (const auto& root : scene->Roots()) {
            for (auto* m : root->GetScriptsInChildren<AudioMixerManager>(true)) {
                m->settings = settings.get();
                m->mixer = &mixer;
            }
            for (auto* v : root->GetScriptsInChildren<VolumeSlider>(true)) v->settings = settings.get();
            for (auto* l : root->GetScriptsInChildren<LocaleSetter>(true)) l->settings = settings.get();
        }
        s.ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&s.runtime, nullptr, nullptr, nullptr, 1280, 720});
        s.loop.render = [this] { s.ui->Frame(); };
        s.runtime.ReplaceScene(std::move(scene));
        // Lets the interface run, so that rectangles and texts are in place when a test looks for
        // them.
        s.Frame(2);
    }
    std::string TextAt(const std::string& path) const {
        eng::GameObject* o = s.runtime.ActiveScene().Find(path);
        // A wrong path gives a text that names it, so the failed comparison explains itself
        // instead of crashing.
        return o ? o->GetScript<eng::Text>()->text : "missing " + path;
    }
    eng::UiRect RectOf(const std::string& path) const { return *s.ui->ScreenRectOf(*s.runtime.ActiveScene().Find(path)); }
    void Click(const std::string& path) {
        // The rectangle is looked up anew for each click, as a change of language can alter the
        // layout.
        pointer.Click(RectOf(path));
        s.Frame(2);
    }
};

TEST_F(SettingsScene, ThePercentagesShowTheStoredVolumesFromTheStart) {
    settings->SetFloat("MusicVolume", 0.25f);
    Start();
    EXPECT_EQ(TextAt("Settings Screen/Master Volume/Percent"), "100.0 %");
    EXPECT_EQ(TextAt("Settings Screen/Music Volume/Percent"), "25.0 %");
    EXPECT_EQ(TextAt("Settings Screen/Effects Volume/Percent"), "100.0 %");
    // Nothing stored this key beforehand, so reading 1 rather than the default of -1 shows that
    // the start itself writes the full volume.
    EXPECT_FLOAT_EQ(settings->GetFloat("VfxVolume", -1), 1.0f);
}

TEST_F(SettingsScene, DraggingASliderSetsStoresAndShowsTheVolume) {
    Start();
    const eng::UiRect slider = RectOf("Settings Screen/Music Volume/Slider");
    const float y = slider.Centre().y;
    // Starts one pixel inside the right end, where the handle of a full volume sits, and lets go
    // halfway along, at 0.5.
    pointer.Drag({slider.max.x - 1, y}, {slider.min.x + slider.Width() * 0.5f, y});
    s.Frame(3);
    EXPECT_NEAR(settings->GetFloat("MusicVolume", -1), 0.5f, 0.01f);
    EXPECT_EQ(TextAt("Settings Screen/Music Volume/Percent").substr(0, 2), "50");
    float db = 0;
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", db));
    // Half the amplitude is 20 * log10(0.5) = -6.02 dB. The tolerance matches the one on the
    // volume: 0.49 gives about -6.20 dB.
    EXPECT_NEAR(db, -6.02f, 0.2f);
}

TEST_F(SettingsScene, TheLanguageButtonsStepThroughTheLocalesAndRememberTheChoice) {
    Start();
    EXPECT_EQ(TextAt("Settings Screen/Language/Name"), "English");
    Click("Settings Screen/Language/Next");
    EXPECT_EQ(TextAt("Settings Screen/Language/Name"), "Русский");
    EXPECT_EQ(TextAt("Settings Screen/Title"), "Настройки");
    EXPECT_EQ(settings->GetInt(LocaleSetter::localeKey, -1), 1);
    // Two steps back from index 1 go through 0 and wrap round to 6, the last locale.
    Click("Settings Screen/Language/Previous");
    Click("Settings Screen/Language/Previous");
    EXPECT_EQ(TextAt("Settings Screen/Language/Name"), "Español");
    EXPECT_EQ(settings->GetInt(LocaleSetter::localeKey, -1), 6);
    // The locale object is shared by the whole process, so a later test elsewhere would otherwise
    // begin in Spanish.
    eng::LocalizationSettings::Default().SetSelectedLocale(eng::LocalizationSettings::Default().AvailableLocales()[0]);
}

// Each visit to the settings used to leave one more click player and music player behind.
TEST_F(SettingsScene, ThreeVisitsLeaveOneClickPlayerAndOneMusicPlayer) {
    // The visits share one runtime, so whatever moved to its persistent scene survives from one to
    // the next.
    for (int visit = 0; visit < 3; ++visit) Start();
    int clicks = 0, music = 0;
    for (const auto& root : s.runtime.PersistentScene().Roots()) {
        // A surplus player may still be listed here while it waits to be destroyed.
        if (s.runtime.IsMarkedForDestroy(*root)) continue;
        // A music player is a BasicAudioPlayer too, so this finds both kinds and the cast sorts
        // them.
        for (BasicAudioPlayer* p : root->GetScriptsInChildren<BasicAudioPlayer>(true))
            ++(dynamic_cast<MusicAudioPlayer*>(p) ? music : clicks);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(music, 1);
}

}  // namespace
