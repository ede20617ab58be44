/*
 * Keeps a text label in step with a localized pattern and its one value. SetDynamicValue stores
 * the value and refreshes the string; the formatted text arrives at UpdateText through the
 * StringChanged subscription held while enabled.
 */
#include "UI/DynamicLocalizedString.h"

#include <memory>

#include "engine/scene/GameObject.h"

void DynamicLocalizedString::Awake() {
    if (!GetGameObject().GetScript<eng::Text>()) GetGameObject().AddScript<eng::Text>();
}

void DynamicLocalizedString::OnEnable() {
    if (!text) text = GetGameObject().GetScript<eng::Text>();
    localization.Arguments = {dynamicValue};
    localization.StringChanged += {this, &DynamicLocalizedString::UpdateText};
}

void DynamicLocalizedString::OnDisable() { localization.StringChanged -= {this, &DynamicLocalizedString::UpdateText}; }

void DynamicLocalizedString::SetDynamicValue(std::string value) {
    dynamicValue = std::move(value);
    // A value may be set before the first OnEnable, when the argument list can still be empty.
    if (localization.Arguments.empty()) localization.Arguments.resize(1);
    localization.Arguments[0] = dynamicValue;
    localization.RefreshString();
}

void DynamicLocalizedString::UpdateText(const std::string& value) {
    if (text) text->text = value;
}
