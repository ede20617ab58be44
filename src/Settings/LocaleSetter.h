#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/scene/ScriptType.h"

namespace eng {
class LocalizationSettings;
class StoredSettings;
}  // namespace eng

// The interface language: restores the stored one when enabled, steps through the available
// locales, and stores the index of each locale it applies, once it has been applied.
class LocaleSetter : public eng::Script {
public:
    // The stored setting: an index into the available locales.
    static constexpr std::string_view localeKey = "Locale";

    // Null: the game's localization and stored settings.
    eng::LocalizationSettings* localization = nullptr;
    eng::StoredSettings* settings = nullptr;

    void OnEnable() override;

    // Next (true) or previous (false) locale after the selected one, wrapping around.
    void SetLocale(bool plus);
    void SetLocale(int32_t locale);

    // Waits for the localization, selects the locale at `locale` and stores the index; an index
    // outside the list selects and stores nothing. InitialLocalizationSetter runs the same one.
    static eng::Routine SetLocaleRoutine(int32_t locale, eng::LocalizationSettings& localization,
                                         eng::StoredSettings& settings);

private:
    eng::LocalizationSettings& Localization() const;
    eng::StoredSettings& Settings() const;
};
