/*
 * Keeps a text label in step with a localized string by subscribing while enabled and
 * unsubscribing when disabled.
 */
#include "engine/ui/LocalizedLabel.h"

#include "engine/scene/GameObject.h"

namespace eng {

void LocalizedLabel::OnEnable() {
    // A label set beforehand wins; without one or a Text on the object, updates change nothing.
    if (!text) text = GetGameObject().GetScript<Text>();
    StringReference.StringChanged += {this, &LocalizedLabel::UpdateString};
}

void LocalizedLabel::OnDisable() { StringReference.StringChanged -= {this, &LocalizedLabel::UpdateString}; }

void LocalizedLabel::UpdateString(const std::string& value) {
    if (text) text->text = value;
}

}  // namespace eng
