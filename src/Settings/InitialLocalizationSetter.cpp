/*
 * On enable, turns the system's language code into a locale index and hands it to LocaleSetter's
 * routine, unless an index is already stored.
 */
#include "Settings/InitialLocalizationSetter.h"

#include "Settings/LocaleSetter.h"
#include "engine/core/Application.h"
#include "engine/core/StoredSettings.h"
#include "engine/localization/LocalizationSettings.h"

int InitialLocalizationSetter::GetLocaleIndex(std::string_view code) {
    // Matches the bare lower-case code exactly: "ru" gives 1, but "ru-RU" falls through to 0. The
    // numbers are positions in the available locales, so they depend on that list's order.
    if (code == "ru") return 1;
    if (code == "fr") return 2;
    if (code == "de") return 3;
    if (code == "ja") return 4;
    if (code == "ko") return 5;
    if (code == "es") return 6;
    return 0;
}

int InitialLocalizationSetter::GetLocaleIndex() const {
    return GetLocaleIndex(systemLanguage.empty() ? eng::Application::SystemLanguage() : systemLanguage);
}

void InitialLocalizationSetter::OnEnable() {
    eng::StoredSettings& s = settings ? *settings : eng::StoredSettings::Default();
    if (s.HasKey(LocaleSetter::localeKey)) return;
    eng::LocalizationSettings& l = localization ? *localization : eng::LocalizationSettings::Default();
    StartCoroutine(LocaleSetter::SetLocaleRoutine(GetLocaleIndex(), l, s));
}
