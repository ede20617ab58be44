/*
 * Maps an owner to a fixed RGBA tint through one switch, shared by the battle and scene tints.
 */
#include "Rendering/SideColours.h"

eng::float4 SideColours::Of(CountryOwner owner) {
    switch (owner) {
        // Player has the same blue as Usa, and Enemy the same red as Ger; change both of a pair to
        // keep them alike.
        case CountryOwner::Player: return {0.25f, 0.45f, 0.95f, 1.0f};
        case CountryOwner::Enemy: return {0.90f, 0.25f, 0.20f, 1.0f};
        case CountryOwner::Usa: return {0.25f, 0.45f, 0.95f, 1.0f};
        case CountryOwner::Ger: return {0.90f, 0.25f, 0.20f, 1.0f};
        case CountryOwner::Sov: return {0.95f, 0.75f, 0.15f, 1.0f};
        case CountryOwner::Eng: return {0.75f, 0.60f, 0.40f, 1.0f};
        case CountryOwner::Jap: return {0.95f, 0.95f, 0.90f, 1.0f};
        case CountryOwner::Fra: return {0.20f, 0.80f, 0.85f, 1.0f};
        case CountryOwner::Ita: return {0.70f, 0.35f, 0.85f, 1.0f};
        case CountryOwner::Unknown: break;
    }
    // Outside the switch, so a value that matches no case also gets white.
    return eng::float4(1.0f);
}
