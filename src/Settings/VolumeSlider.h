#pragma once
#include <string_view>

#include "Audio/Scripts/AudioMixerManager.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/Slider.h"

namespace eng {
class StoredSettings;
}

// A volume slider: shows the stored volume from its enable on and hands every change of the
// slider to the mixer manager, which applies and stores it.
class VolumeSlider : public eng::Script {
public:
    AudioMixerManager* audioMixerManager = nullptr;
    eng::Slider* slider = nullptr;
    // Null: the game's stored settings (the mixer manager's own).
    eng::StoredSettings* settings = nullptr;

    // Attaching the script attaches a slider to an object that has none.
    void Awake() override;
    // Takes the slider, listens to it for as long as the object lives, then shows the stored value.
    void OnEnable() override;

    static void Inject(eng::InjectionType<VolumeSlider>& t) { t.Field("audioMixerManager", &VolumeSlider::audioMixerManager); }

protected:
    virtual void LoadPrefs() = 0;
    virtual void ValueChanged(float value) = 0;

    // The value stored under `key`, 1 when none is, given to the slider.
    void LoadValue(std::string_view key);
    eng::StoredSettings& Settings() const;
};
