/*
 * Finds a control's graphic and picks the tint for its present state.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"

namespace eng {

void Selectable::Awake() {
    // A graphic already set is kept; the object may also have none, which leaves this null.
    if (!targetGraphic) targetGraphic = GetGameObject().GetScript<Graphic>();
}

float4 Selectable::CurrentTint() const {
    switch (CurrentState()) {
    case State::Normal: return {normalColor, 1.0f};
    case State::Highlighted: return {highlightedColor, 1.0f};
    case State::Pressed: return {pressedColor, 1.0f};
    // Only this state also fades the graphic.
    case State::Disabled: return {disabledColor, disabledAlpha};
    }
    return {normalColor, 1.0f};
}

}  // namespace eng
