/*
 * Fills the slider from the effects volume key and sends its changes to the mixer manager, if set.
 */
#include "Settings/VfxVolumeSlider.h"

#include "Audio/Scripts/AudioMixerManager.h"

void VfxVolumeSlider::LoadPrefs() { LoadValue(AudioMixerManager::vfxVolume); }

void VfxVolumeSlider::ValueChanged(float value) {
    if (audioMixerManager) audioMixerManager->SetVfxVolume(value);
}
