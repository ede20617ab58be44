/*
 * Ties the object's slider to a stored volume: Awake makes sure the slider exists, OnEnable finds
 * and subscribes to it, and the subclass then names its key to LoadValue.
 */
#include "Settings/VolumeSlider.h"

#include "engine/core/StoredSettings.h"
#include "engine/scene/GameObject.h"

void VolumeSlider::Awake() {
    if (!GetGameObject().GetScript<eng::Slider>()) GetGameObject().AddScript<eng::Slider>();
}

void VolumeSlider::OnEnable() {
    slider = GetGameObject().GetScript<eng::Slider>();
    if (!slider) return;
    slider->onValueChanged += {this, &VolumeSlider::ValueChanged};
    // Must follow the slider lookup, because LoadValue does nothing while the slider is null.
    LoadPrefs();
}

void VolumeSlider::LoadValue(std::string_view key) {
    eng::StoredSettings& s = Settings();
    if (slider) slider->SetValue(s.HasKey(key) ? s.GetFloat(key) : 1.0f);
}

eng::StoredSettings& VolumeSlider::Settings() const { return settings ? *settings : eng::StoredSettings::Default(); }
