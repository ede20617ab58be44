/*
 * Checks that a volume manager keeps two sides in step: linear volumes in a settings file and
 * decibel parameters in a mixer. The fixture gives every test a new temporary folder and points
 * the manager at its own mixer and settings, with no scene or injection. A test then stores
 * volumes and calls LoadValuesFromPrefs, or calls a setter, and reads both sides back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Audio/Scripts/AudioMixerManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/StoredSettings.h"

namespace {

class MixerManager : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::unique_ptr<eng::StoredSettings> settings;
    eng::AudioMixer mixer;
    AudioMixerManager manager;

    MixerManager() {
        std::string pattern = (std::filesystem::temp_directory_path() / "volumes-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so it needs the string's own writable buffer.
        folder = mkdtemp(pattern.data());
        settings = std::make_unique<eng::StoredSettings>(folder / "settings.json");
        manager.mixer = &mixer;
        manager.settings = settings.get();
    }
    ~MixerManager() override {
        settings.reset();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    float Db(std::string_view name) const {
        // No test expects 99, so a lookup that leaves db untouched cannot pass for a match.
        float db = 99;
        EXPECT_TRUE(mixer.GetFloat(name, db)) << name;
        return db;
    }
};

TEST_F(MixerManager, KeysAreTheMixerParameterNames) {
    EXPECT_EQ(AudioMixerManager::masterVolume, "MasterVolume");
    EXPECT_EQ(AudioMixerManager::musicVolume, "MusicVolume");
    EXPECT_EQ(AudioMixerManager::vfxVolume, "VfxVolume");
}

TEST_F(MixerManager, FirstRunStoresFullVolumesAndTheMixerGetsZeroDecibels) {
    // Starting away from zero proves that the 0 dB read below was written by the load.
    mixer.SetFloat("MasterVolume", -12);
    mixer.SetFloat("MusicVolume", -12);
    mixer.SetFloat("VfxVolume", -12);
    manager.LoadValuesFromPrefs();
    for (auto key : {AudioMixerManager::masterVolume, AudioMixerManager::musicVolume, AudioMixerManager::vfxVolume}) {
        EXPECT_TRUE(settings->HasKey(key)) << key;
        EXPECT_EQ(settings->GetFloat(key, -1), 1.0f) << key;
        EXPECT_EQ(Db(key), 0.0f) << key;
    }
    // Kept for the next run.
    eng::StoredSettings reread(folder / "settings.json");
    EXPECT_EQ(reread.GetFloat("VfxVolume", -1), 1.0f);
}

TEST_F(MixerManager, StoredVolumesReachTheMixerInDecibelsAndStayStored) {
    settings->SetFloat("MusicVolume", 0.5f);
    settings->SetFloat("VfxVolume", 0.1f);
    manager.LoadValuesFromPrefs();
    // 20 * log10(0.5) is about -6.0206 and 20 * log10(0.1) is -20; master, which was not stored,
    // falls back to 1, which is 0 dB.
    EXPECT_NEAR(Db("MusicVolume"), -6.0206f, 1e-4f);
    EXPECT_NEAR(Db("VfxVolume"), -20.0f, 1e-4f);
    EXPECT_EQ(Db("MasterVolume"), 0.0f);
    EXPECT_EQ(settings->GetFloat("MusicVolume"), 0.5f);
    EXPECT_EQ(settings->GetFloat("VfxVolume"), 0.1f);
    EXPECT_EQ(settings->GetFloat("MasterVolume"), 1.0f);
}

TEST_F(MixerManager, SettersChangeMixerAndStoredValueTogether) {
    struct Case {
        void (AudioMixerManager::*set)(float);
        std::string_view key;
        float volume;
        float db;
    };
    for (Case c : {Case{&AudioMixerManager::SetMasterVolume, "MasterVolume", 0.25f, 20 * std::log10(0.25f)},
                   Case{&AudioMixerManager::SetMusicVolume, "MusicVolume", 1.0f, 0.0f},
                   Case{&AudioMixerManager::SetVfxVolume, "VfxVolume", 0.5f, 20 * std::log10(0.5f)}}) {
        (manager.*c.set)(c.volume);
        EXPECT_NEAR(Db(c.key), c.db, 1e-5f) << c.key;
        EXPECT_EQ(settings->GetFloat(c.key, -1), c.volume) << c.key;
    }
    // Only its own parameter moves.
    manager.SetMusicVolume(0.5f);
    // The loop left master at 0.25, about -12.04 dB, and the music change must not touch it.
    EXPECT_NEAR(Db("MasterVolume"), 20 * std::log10(0.25f), 1e-5f);
}

TEST_F(MixerManager, VolumeZeroSilencesAndIsStored) {
    manager.SetVfxVolume(0);
    // Zero has no finite logarithm, so the test looks at the group's gain and not at decibels.
    EXPECT_EQ(mixer.Gain(eng::AudioMixerGroup::Effects), 0.0f);
    EXPECT_EQ(settings->GetFloat("VfxVolume", -1), 0.0f);
    EXPECT_GT(mixer.Gain(eng::AudioMixerGroup::Music), 0.0f);
}

}  // namespace
