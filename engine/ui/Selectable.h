#pragma once
#include "engine/math/Math.h"
#include "engine/ui/Graphic.h"

namespace eng {

// Base of the controls the pointer works: a button or a slider. Its target graphic (the graphic
// of its own object unless set) is tinted by the control's state: multiplied by the state's
// colour, and by disabledAlpha while not interactable.
class Selectable : public Script {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    float3 normalColor{1.0f, 1.0f, 1.0f};
    float3 highlightedColor{0.96f, 0.96f, 0.96f};
    float3 pressedColor{0.78f, 0.78f, 0.78f};
    float3 disabledColor{0.78f, 0.78f, 0.78f};
    float disabledAlpha = 0.5f;

    void Awake() override;

    State CurrentState() const { return interactable ? state_ : State::Disabled; }
    float4 CurrentTint() const;

    static void Describe(ScriptType<Selectable>& t) {
        t.Field("interactable", &Selectable::interactable);
        t.Field("targetGraphic", &Selectable::targetGraphic);
        t.Field("normalColor", &Selectable::normalColor);
        t.Field("highlightedColor", &Selectable::highlightedColor);
        t.Field("pressedColor", &Selectable::pressedColor);
        t.Field("disabledColor", &Selectable::disabledColor);
        t.Field("disabledAlpha", &Selectable::disabledAlpha);
    }

protected:
    Selectable() = default;
    Selectable(const Selectable& other) = default;

private:
    friend class UiSystem;
    State state_ = State::Normal;  // as the pointer left it in the last interface frame
};

}  // namespace eng
