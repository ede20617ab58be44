// The three volume sliders: they show the stored volumes and hand every move to the mixer manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Audio/Scripts/AudioMixerManager.h"
#include "Installers/AudioInstaller.h"
#include "Settings/MasterVolumeSlider.h"
#include "Settings/MusicVolumeSlider.h"
#include "Settings/VfxVolumeSlider.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/StoredSettings.h"
#include "engine/di/SceneInjection.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Slider.h"

namespace {

// Each test gets its own temporary folder and settings file, so nothing stored by one test reaches
// another. A test seeds the settings or the mixer first, calls Start(), and then reads the sliders
// through raw pointers into the scene that the runtime owns.
class VolumeSliders : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::unique_ptr<eng::StoredSettings> settings;
    eng::AudioMixer mixer;
    // Declared before the runtime, which is handed its address; injection and loop are in turn
    // built on the runtime. Members are constructed top down and destroyed bottom up, so this
    // order has to stay.
    eng::TimeState time;
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{nullptr, nullptr, nullptr, &time}};
    eng::SceneInjection injection{runtime};
    eng::GameLoop loop{runtime};
    AudioMixerManager* manager = nullptr;
    eng::Slider* master = nullptr;
    eng::Slider* music = nullptr;
    eng::Slider* vfx = nullptr;

    VolumeSliders() {
        // mkdtemp writes the final name over the six X's in place, so it needs a writable string,
        // not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "sliders-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        settings = std::make_unique<eng::StoredSettings>(folder / "settings.json");
    }
    ~VolumeSliders() override {
        // The scripts hold raw pointers to the settings, so the scene is swapped out before the
        // settings are destroyed.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        settings.reset();
        // With an error_code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    template <class S>
    eng::Slider* AddSlider(eng::Scene& scene, const char* name) {
        eng::GameObject& o = scene.CreateObject(name);
        auto& slider = o.AddScript<eng::Slider>();
        // Keeps the logarithm finite: 20 * log10(0.0001) is -80 dB, while a slider at 0 would give
        // minus infinity.
        slider.minValue = 0.0001f;
        o.AddScript<S>().settings = settings.get();
        return &slider;
    }

    // Stored volumes must be seeded before this call: the tests read the sliders right after it,
    // without running a frame. The installer gets the manager and a click player by hand, and the
    // pointers kept here stay good until the scene is replaced.
    void Start() {
        auto scene = std::make_unique<eng::Scene>("Settings");
        eng::GameObject& audio = scene->CreateObject("Audio");
        manager = &audio.AddScript<AudioMixerManager>();
        manager->mixer = &mixer;
        manager->settings = settings.get();
        auto& installer = scene->CreateObject("Installers").AddScript<AudioInstaller>();
        installer.audioMixerManager = manager;
        installer.buttonSoundPlayer = &scene->CreateObject("Click").AddScript<BasicAudioPlayer>();
        master = AddSlider<MasterVolumeSlider>(*scene, "Master");
        music = AddSlider<MusicVolumeSlider>(*scene, "Music");
        vfx = AddSlider<VfxVolumeSlider>(*scene, "Vfx");
        runtime.ReplaceScene(std::move(scene));
    }
    float Db(std::string_view name) const {
        // No test expects 99, so a parameter the mixer lacks also fails the caller's level check.
        float db = 99;
        EXPECT_TRUE(mixer.GetFloat(name, db)) << name;
        return db;
    }
};

TEST_F(VolumeSliders, NothingStoredShowsFullVolumeAndTheManagerStoresIt) {
    Start();
    EXPECT_FLOAT_EQ(master->value(), 1.0f);
    EXPECT_FLOAT_EQ(music->value(), 1.0f);
    EXPECT_FLOAT_EQ(vfx->value(), 1.0f);
    // The slider moved from its own 0: the change reached the manager, which stored it.
    EXPECT_FLOAT_EQ(settings->GetFloat("MusicVolume", -1), 1.0f);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), 0.0f);
}

TEST_F(VolumeSliders, AStoredVolumeIsShownAndReachesTheMixer) {
    settings->SetFloat("MusicVolume", 0.25f);
    settings->SetFloat("VfxVolume", 0.5f);
    // A stale level that differs from the expected one, so the check below passes only if the
    // stored volume really overwrites it.
    mixer.SetFloat("MusicVolume", 5);
    Start();
    EXPECT_FLOAT_EQ(music->value(), 0.25f);
    EXPECT_FLOAT_EQ(vfx->value(), 0.5f);
    // About -12.04 dB for a quarter of full volume.
    EXPECT_NEAR(Db("MusicVolume"), 20.0f * std::log10(0.25f), 1e-4f);
    EXPECT_NEAR(Db("VfxVolume"), -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ(settings->GetFloat("MusicVolume", -1), 0.25f);
}

TEST_F(VolumeSliders, EveryMoveIsAppliedAndStoredAndTheRangeKeepsZeroOut) {
    Start();
    loop.Frame(1.0 / 60.0);  // the manager's start
    master->SetValue(0.1f);
    EXPECT_FLOAT_EQ(settings->GetFloat("MasterVolume", -1), 0.1f);
    EXPECT_NEAR(Db("MasterVolume"), -20.0f, 1e-4f);
    vfx->SetValue(0.0f);  // clamped to the minimum: a finite level
    EXPECT_FLOAT_EQ(settings->GetFloat("VfxVolume", -1), 0.0001f);
    EXPECT_NEAR(Db("VfxVolume"), -80.0f, 1e-3f);
    // Stored for the next run.
    eng::StoredSettings reread(folder / "settings.json");
    EXPECT_FLOAT_EQ(reread.GetFloat("MasterVolume", -1), 0.1f);
    // The music slider was not touched.
    EXPECT_FLOAT_EQ(settings->GetFloat("MusicVolume", -1), 1.0f);
}

// Only the volume script is added here, with no Slider, manager or installer, so the Slider found
// below was attached along with the script. The reference o outlives the move because only
// ownership of the scene changes hands.
TEST_F(VolumeSliders, AttachingASliderScriptAttachesASlider) {
    auto scene = std::make_unique<eng::Scene>("Bare");
    eng::GameObject& o = scene->CreateObject("Volume");
    o.AddScript<MusicVolumeSlider>().settings = settings.get();
    runtime.ReplaceScene(std::move(scene));
    ASSERT_NE(o.GetScript<eng::Slider>(), nullptr);
    EXPECT_FLOAT_EQ(o.GetScript<eng::Slider>()->value(), 1.0f);
}

}  // namespace
