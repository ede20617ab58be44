#pragma once
#include <string>
#include <string_view>

#include "engine/scene/ScriptType.h"

namespace eng {
class LocalizationSettings;
class StoredSettings;
}  // namespace eng

// On the first run (no stored language) picks the interface language from the system's.
class InitialLocalizationSetter : public eng::Script {
public:
    // Null / empty: the game's localization, stored settings and the system's language.
    eng::LocalizationSettings* localization = nullptr;
    eng::StoredSettings* settings = nullptr;
    std::string systemLanguage;

    void OnEnable() override;

    // Russian 1, French 2, German 3, Japanese 4, Korean 5, Spanish 6, any other 0.
    static int GetLocaleIndex(std::string_view languageCode);
    int GetLocaleIndex() const;
};
