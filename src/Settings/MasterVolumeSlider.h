#pragma once
#include "Settings/VolumeSlider.h"

// The slider of the master volume.
class MasterVolumeSlider : public VolumeSlider {
protected:
    void LoadPrefs() override;
    void ValueChanged(float value) override;
};
