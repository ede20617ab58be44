/*
 * Steps through the list of countries and shows the chosen one. The bool form works out a wrapped
 * index, the index form checks and stores it, and the pair form updates the flag, the name and the
 * unit buttons.
 */
#include "Spawning/UI/CountryChangerUI.h"

#include "Spawning/UI/AvailableForSpawnUnitsShower.h"

void CountryChangerUI::SelectCountry(bool next) {
    const int32_t count = static_cast<int32_t>(availableForSelectionCountries.size());
    int32_t id = currentSelectedCountry + (next ? 1 : -1);
    // With 3 countries, next from 2 gives 3 and becomes 0, previous from 0 gives -1 and becomes 2.
    // An empty list yields 0 or -1, which the index form rejects.
    if (id >= count) id = 0;
    else if (id < 0) id = count - 1;
    // The int32_t argument picks the index overload; a bool would call this method again.
    SelectCountry(id);
}

void CountryChangerUI::SelectCountry(int32_t id) {
    // An index outside the list (an empty list at start) changes nothing.
    if (id < 0 || id >= static_cast<int32_t>(availableForSelectionCountries.size())) return;
    currentSelectedCountry = id;
    // A copy: the list may change under the calls below.
    const CountryChangePair country = availableForSelectionCountries[static_cast<size_t>(id)];
    SelectCountry(country);
}

void CountryChangerUI::SelectCountry(const CountryChangePair& country) {
    if (countryFlag) countryFlag->SetSprite(country.flag);
    if (countryText) countryText->SetEntry("MainStringTable", country.localizationKey);
    if (unitsShower) unitsShower->SelectCountry(country.country);
}

void CountryChangerUI::Describe(eng::ScriptType<CountryChangerUI>& t) {
    t.Field("unitsShower", &CountryChangerUI::unitsShower);
    t.Field("availableForSelectionCountries", &CountryChangerUI::availableForSelectionCountries);
    t.Field("countryFlag", &CountryChangerUI::countryFlag);
    t.Field("countryText", &CountryChangerUI::countryText);
}
