/*
 * Applies a locale by its index in the available list and remembers it. Enabling, stepping and
 * choosing directly all end in one coroutine, which waits for the localization, checks the index,
 * selects and then stores. The next enable restores what was stored.
 */
#include "Settings/LocaleSetter.h"

#include <algorithm>
#include <string>

#include "engine/core/StoredSettings.h"
#include "engine/localization/LocalizationSettings.h"

eng::LocalizationSettings& LocaleSetter::Localization() const {
    return localization ? *localization : eng::LocalizationSettings::Default();
}

eng::StoredSettings& LocaleSetter::Settings() const { return settings ? *settings : eng::StoredSettings::Default(); }

void LocaleSetter::OnEnable() {
    if (Settings().HasKey(localeKey)) StartCoroutine(SetLocaleRoutine(Settings().GetInt(localeKey), Localization(), Settings()));
}

void LocaleSetter::SetLocale(bool plus) {
    eng::LocalizationSettings& l = Localization();
    const auto& locales = l.AvailableLocales();
    const int32_t count = static_cast<int32_t>(locales.size());
    int32_t i = 0;
    if (const eng::Locale* selected = l.SelectedLocale()) {
        // With nothing selected, or a selection missing from the list, i stays 0 and the step
        // counts from the first locale.
        auto it = std::find(locales.begin(), locales.end(), *selected);
        if (it != locales.end()) i = static_cast<int32_t>(it - locales.begin());
    }
    i += plus ? 1 : -1;
    // With 3 locales, previous from 0 gives -1, then 2; next from 2 gives 3, then 0. An empty list
    // leaves -1 or 0, and the routine rejects both.
    if (i < 0) i = count - 1;
    if (i >= count) i = 0;
    SetLocale(i);
}

void LocaleSetter::SetLocale(int32_t locale) { StartCoroutine(SetLocaleRoutine(locale, Localization(), Settings())); }

eng::Routine LocaleSetter::SetLocaleRoutine(int32_t locale, eng::LocalizationSettings& localization,
                                            eng::StoredSettings& settings) {
    // The list is read only after this wait, so the index is checked against the initialised
    // locales. Both references are used after it, so their objects must outlive the wait.
    co_await localization.InitializationOperation();
    const auto& locales = localization.AvailableLocales();
    if (locale < 0 || locale >= static_cast<int32_t>(locales.size())) co_return;
    // Selected before stored: a locale that cannot be selected is never remembered.
    localization.SetSelectedLocale(locales[static_cast<size_t>(locale)]);
    settings.SetInt(localeKey, locale);
}
