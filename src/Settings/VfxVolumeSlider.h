#pragma once
#include "Settings/VolumeSlider.h"

// The slider of the effects volume.
class VfxVolumeSlider : public VolumeSlider {
protected:
    void LoadPrefs() override;
    void ValueChanged(float value) override;
};
