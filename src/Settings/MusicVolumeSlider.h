#pragma once
#include "Settings/VolumeSlider.h"

// The slider of the music volume.
class MusicVolumeSlider : public VolumeSlider {
protected:
    void LoadPrefs() override;
    void ValueChanged(float value) override;
};
