#pragma once
#include <string>

#include "engine/localization/LocalizedString.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/Text.h"

namespace eng {

// A text label driven by a localized string: while enabled, the label of its object (or `text`)
// shows the entry in the selected locale and follows locale changes. The entry may be set in the
// scene or in code (SetEntry, or StringReference.SetReference). A disabled label keeps its text.
class LocalizedLabel : public Script {
public:
    LocalizedString StringReference;
    Text* text = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    void SetEntry(std::string table, std::string entry) { StringReference.SetReference(std::move(table), std::move(entry)); }
    void UpdateString(const std::string& value);

    static void Describe(ScriptType<LocalizedLabel>& t) {
        t.Field("stringReference", &LocalizedLabel::StringReference);
        t.Field("text", &LocalizedLabel::text);
    }
};

}  // namespace eng
