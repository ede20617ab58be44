/*
 * Fills the slider from the master volume key and sends its changes to the mixer manager, if set.
 */
#include "Settings/MasterVolumeSlider.h"

#include "Audio/Scripts/AudioMixerManager.h"

void MasterVolumeSlider::LoadPrefs() { LoadValue(AudioMixerManager::masterVolume); }

void MasterVolumeSlider::ValueChanged(float value) {
    if (audioMixerManager) audioMixerManager->SetMasterVolume(value);
}
