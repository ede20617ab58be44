#pragma once
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/core/StoredSettings.h"
#include "engine/scene/Script.h"

// Applies the three stored volumes to the mixer at start, and every later change to both.
// A volume is linear (1 = full) where it is stored and in decibels in the mixer.
class AudioMixerManager : public eng::Script {
public:
    // The names of the mixer's parameters and of the stored settings alike.
    static constexpr std::string_view masterVolume = "MasterVolume";
    static constexpr std::string_view musicVolume = "MusicVolume";
    static constexpr std::string_view vfxVolume = "VfxVolume";

    // Null: the game's mixer and stored settings.
    eng::AudioMixer* mixer = nullptr;
    eng::StoredSettings* settings = nullptr;

    void Start() override { LoadValuesFromPrefs(); }

    void SetMasterVolume(float volume) { SetVolume(masterVolume, volume); }
    void SetMusicVolume(float volume) { SetVolume(musicVolume, volume); }
    void SetVfxVolume(float volume) { SetVolume(vfxVolume, volume); }
    // Each volume in turn: stored as 1 if missing, then applied.
    void LoadValuesFromPrefs();

private:
    void SetVolume(std::string_view name, float volume);
    eng::AudioMixer& Mixer() const { return mixer ? *mixer : eng::AudioMixer::Default(); }
    eng::StoredSettings& Settings() const { return settings ? *settings : eng::StoredSettings::Default(); }
};
