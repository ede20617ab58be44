#pragma once
#include "engine/scene/ScriptType.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// Shows the value of the slider on its own object as a percentage with one decimal ("50.0 %"),
// whenever the value changes.
class SliderAddition : public eng::Script {
public:
    eng::Slider* slider = nullptr;
    eng::Text* percentText = nullptr;

    // Listens to the slider from then on; the registration is never withdrawn.
    void OnEnable() override;
    void ValueChanged(float value);

    static void Describe(eng::ScriptType<SliderAddition>& t) { t.Field("percentText", &SliderAddition::percentText); }
};
