/*
 * Builds a scene in memory with two armies facing each other across the x axis. Build first checks
 * the sides and the templates it may need, then fills both armies slot by slot, drawing kind,
 * offsets and facing from one seeded random stream, and adds the ground last if the content has
 * one.
 */
#include "GeneratedBattle.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/scene/EntityContent.h"
#include "engine/scene/GameObject.h"

namespace {

const char* CountryFolder(CountryOwner c) {
    switch (c) {
        case CountryOwner::Usa: return "usa";
        case CountryOwner::Ger: return "ger";
        case CountryOwner::Sov: return "sov";
        case CountryOwner::Eng: return "eng";
        case CountryOwner::Jap: return "jap";
        case CountryOwner::Fra: return "fra";
        case CountryOwner::Ita: return "ita";
        default: return "";
    }
}

// Mostly infantry, some armour, a few fixed defences.
const char* KindFor(uint32_t roll) {
    // Of the rolls 0 to 99, 70 give a Rifleman, 15 a Tank, 10 an AssaultGun and the last 5 a
    // Bunker.
    if (roll < 70) return "Rifleman";
    if (roll < 85) return "Tank";
    if (roll < 95) return "AssaultGun";
    return "Bunker";
}

}  // namespace

std::string GeneratedBattle::TemplateName(CountryOwner country, const char* kind) {
    return std::string("units/") + CountryFolder(country) + "/" + kind;
}

std::unique_ptr<eng::Scene> GeneratedBattle::Build(const eng::ContentDatabase& content, std::string& error) const {
    if (sides[0] == sides[1]) {
        error = "the two sides of a battle must be different countries";
        return nullptr;
    }
    // Both sides are checked for all four kinds, whatever the seed will pick, so the placement
    // loop can dereference its lookup without a test.
    for (CountryOwner side : sides)
        for (const char* kind : {"Rifleman", "Tank", "AssaultGun", "Bunker"})
            if (!content.FindTemplate(TemplateName(side, kind))) {
                error = "missing template '" + TemplateName(side, kind) + "'";
                return nullptr;
            }

    auto scene = std::make_unique<eng::Scene>("Generated");
    eng::GameObject& field = scene->CreateObject("Battlefield");
    field.AddScript<eng::EntityContent>();

    const int n = std::max(unitsPerSide, 0);
    // Rounds up so that four ranks hold everyone: 100 units give 103 / 4 = 25 columns; 10 give 13
    // / 4 = 3, with one unit in the last rank.
    const int columns = (n + Ranks - 1) / Ranks;
    eng::Random random = eng::Random::CreateFromIndex(seed);
    for (int s = 0; s < 2; ++s) {
        const float towardsEnemy = s == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < n; ++i) {
            const int column = i % std::max(columns, 1), rank = i / std::max(columns, 1);
            // The draws run in a fixed order: kind, x, z, yaw. Adding or moving one changes the
            // units after it for the same seed.
            const char* kind = KindFor(random.NextUInt(0, 100));
            // Alternate ranks stand half a slot aside, so that rear ranks fire through the gaps.
            float x = (float(column) - float(columns - 1) * 0.5f + (rank % 2) * 0.5f) * SlotWidth +
                      random.NextFloat(-0.5f, 0.5f);
            // Rank 0 of the first side stands near z = -4 and rank 3 near -(4 + 18) = -22; the
            // second side mirrors this on +z.
            float z = -towardsEnemy * (FrontGap * 0.5f + float(rank) * RankDepth) + random.NextFloat(-0.5f, 0.5f);
            float yaw = (s == 0 ? 0.0f : 180.0f) + random.NextFloat(-10.0f, 10.0f);
            const eng::GameObject* unit = content.FindTemplate(TemplateName(sides[s], kind));
            scene->Instantiate(*unit, eng::float3(x, 0, z), eng::math::eulerDegrees({0, yaw, 0}), &field);
        }
    }
    // The grass under the armies, for a window or a screenshot; after the units, so that they
    // keep their entities.
    if (const eng::GameObject* ground = content.FindTemplate("battlefield/Ground"))
        scene->Instantiate(*ground, eng::float3(0.0f), eng::math::identity(), &field);
    return scene;
}
