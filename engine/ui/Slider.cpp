/*
 * Keeps a slider's value within its limits and reports changes.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Slider::Clamp(float v) const {
    // The limits may be given in either order, while std::clamp needs them sorted.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    // NaN would pass through std::clamp unchanged.
    if (std::isnan(v)) v = low;
    v = std::clamp(v, low, high);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    const float clamped = Clamp(v);
    if (clamped == value_) return;
    value_ = clamped;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Clamped again because the limits can change after the value was set. A range from 10 down to
    // 0 works too: 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((Clamp(value_) - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

}  // namespace eng
