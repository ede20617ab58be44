/*
 * Fills the slider from the music volume key and sends its changes to the mixer manager, if set.
 */
#include "Settings/MusicVolumeSlider.h"

#include "Audio/Scripts/AudioMixerManager.h"

void MusicVolumeSlider::LoadPrefs() { LoadValue(AudioMixerManager::musicVolume); }

void MusicVolumeSlider::ValueChanged(float value) {
    if (audioMixerManager) audioMixerManager->SetMusicVolume(value);
}
