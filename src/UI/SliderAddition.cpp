#include "UI/SliderAddition.h"

#include "engine/localization/NumberFormat.h"
#include "engine/scene/GameObject.h"

void SliderAddition::OnEnable() {
    slider = GetGameObject().GetScript<eng::Slider>();
    if (slider) slider->onValueChanged += {this, &SliderAddition::ValueChanged};
}

void SliderAddition::ValueChanged(float value) {
    // Single precision first, as the value is a float; then one decimal in the system's culture.
    const float percent = value * 100.0f;
    if (percentText) percentText->text = eng::NumberFormat::Fixed(percent, 1) + " %";
}
