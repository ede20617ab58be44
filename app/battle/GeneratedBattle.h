#pragma once
// A battle laid out in code for benchmarks and quick checks: N units a side of two countries'
// armies, in two facing lines of four ranks that are within reach of each other from the first
// frame (every rank's weapons reach the enemy's front rank), so that the whole army fights at
// once. The mix of unit kinds, the small offsets of each unit from its slot and its facing all
// come from the seed: one seed, one battle.
#include <cstdint>
#include <memory>
#include <string>

#include "Combat/CountryOwner.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/Scene.h"

struct GeneratedBattle {
    int unitsPerSide = 100;
    uint32_t seed = 1;
    // First side stands on -z facing +z; the second on +z facing -z.
    CountryOwner sides[2] = {CountryOwner::Usa, CountryOwner::Ger};

    static constexpr int Ranks = 4;
    static constexpr float SlotWidth = 5.0f;  // across the line
    static constexpr float RankDepth = 6.0f;  // a tank's length
    static constexpr float FrontGap = 8.0f;   // between the two front ranks

    // The unit templates of a country: units/<country in lower case>/<kind>.
    static std::string TemplateName(CountryOwner country, const char* kind);

    // A scene named "Generated" whose entity content is the two armies; null with `error` set when
    // a template is missing or the sides are not two different countries.
    std::unique_ptr<eng::Scene> Build(const eng::ContentDatabase& content, std::string& error) const;
};
