/*
 * Sends each volume to the mixer in decibels and stores it as the linear value, so loading and
 * later changes share one path.
 */
#include "Audio/Scripts/AudioMixerManager.h"

#include <cmath>

// A volume of 0.5 reaches the mixer as about -6 dB and is stored as 0.5.
void AudioMixerManager::SetVolume(std::string_view name, float volume) {
    // 0 gives -inf dB, which the mixer takes as silence.
    Mixer().SetFloat(name, 20.0f * std::log10(volume));
    Settings().SetFloat(name, volume);
}

void AudioMixerManager::LoadValuesFromPrefs() {
    auto& settings = Settings();
    if (!settings.HasKey(masterVolume)) settings.SetFloat(masterVolume, 1);
    SetMasterVolume(settings.GetFloat(masterVolume));
    if (!settings.HasKey(musicVolume)) settings.SetFloat(musicVolume, 1);
    SetMusicVolume(settings.GetFloat(musicVolume));
    if (!settings.HasKey(vfxVolume)) settings.SetFloat(vfxVolume, 1);
    SetVfxVolume(settings.GetFloat(vfxVolume));
}
