#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Combat/CountryOwner.h"
#include "engine/scene/ScriptType.h"
#include "engine/scene/SpriteRef.h"
#include "engine/scene/StructType.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/UiImage.h"

class AvailableForSpawnUnitsShower;

// The country changer of the spawn panel: the flag and name of the chosen country, with previous
// and next buttons that wrap around; choosing a country filters the unit buttons.
class CountryChangerUI : public eng::Script {
public:
    struct CountryChangePair {
        CountryOwner country = CountryOwner::Unknown;
        eng::SpriteRef flag;
        // Entry of the country's name in "MainStringTable".
        std::string localizationKey;

        static void Describe(eng::StructType<CountryChangePair>& t) {
            t.Field("country", &CountryChangePair::country);
            t.Field("flag", &CountryChangePair::flag);
            t.Field("localizationKey", &CountryChangePair::localizationKey);
        }
    };

    AvailableForSpawnUnitsShower* unitsShower = nullptr;
    std::vector<CountryChangePair> availableForSelectionCountries;
    eng::UiImage* countryFlag = nullptr;
    eng::LocalizedLabel* countryText = nullptr;
    int32_t currentSelectedCountry = 0;

    void Start() override { SelectCountry(0); }

    // Next (true) or previous (false), wrapping around.
    void SelectCountry(bool next);
    // Indices outside the list select nothing.
    void SelectCountry(int32_t id);
    void SelectCountry(const CountryChangePair& country);

    static void Describe(eng::ScriptType<CountryChangerUI>& t);
};
