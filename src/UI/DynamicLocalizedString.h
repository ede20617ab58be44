#pragma once
#include <string>

#include "engine/localization/LocalizedString.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/Text.h"

// A label showing a localized pattern with one value in it (a money amount, a price): the value
// is argument 0 of the pattern, and the label follows both the value and the selected locale
// while it is enabled. A disabled label keeps its last text and catches up when enabled again.
class DynamicLocalizedString : public eng::Script {
public:
    eng::LocalizedString localization;
    eng::Text* text = nullptr;
    std::string dynamicValue;

    // Attaching the script attaches a text label to an object that has none.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetDynamicValue(std::string value);
    // Receives the formatted text from the localized string.
    void UpdateText(const std::string& value);

    static void Describe(eng::ScriptType<DynamicLocalizedString>& t) {
        t.Field("localization", &DynamicLocalizedString::localization);
        t.Field("text", &DynamicLocalizedString::text);
    }
};
