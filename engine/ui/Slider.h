#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace eng {

// A horizontal control that holds a value between minValue and maxValue; dragging it with the
// pointer sets the value from the pointer's place along it. Drawn as a track, the filled part up
// to the value and a handle.
class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float3 backgroundColor{0.25f, 0.25f, 0.25f};
    float3 fillColor{0.35f, 0.65f, 0.95f};
    float3 handleColor{0.95f, 0.95f, 0.95f};

    // Raised with the new value whenever a change moves it.
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); raises onValueChanged only when that
    // differs from the current value.
    void SetValue(float value);
    // The same without raising anything.
    void SetValueWithoutNotify(float value);
    // Where the value stands in the range, 0 to 1.
    float NormalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    static void Describe(ScriptType<Slider>& t) {
        t.Base<Selectable>();
        t.Field("minValue", &Slider::minValue);
        t.Field("maxValue", &Slider::maxValue);
        t.Field("wholeNumbers", &Slider::wholeNumbers);
        t.Field("value", &Slider::value_);
        t.Field("backgroundColor", &Slider::backgroundColor);
        t.Field("fillColor", &Slider::fillColor);
        t.Field("handleColor", &Slider::handleColor);
    }

private:
    float Clamp(float value) const;
    float value_ = 0.0f;
};

}  // namespace eng
