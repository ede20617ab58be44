#pragma once
#include "Combat/CountryOwner.h"
#include "engine/scene/ScriptType.h"

// Who the player plays, against whom, and whether the level is a sandbox. Set in the scene;
// nothing changes them while it runs.
class LevelRules : public eng::Script {
public:
    // Counted for defeat; the owner whose units the player may remove in a normal level; the
    // owner of units placed on a player zone in a sandbox.
    CountryOwner playingAs = CountryOwner::Unknown;
    // Counted for victory; the owner of units placed on an enemy zone in a sandbox.
    CountryOwner playingAgainst = CountryOwner::Unknown;
    // Units for both sides, and money that counts what stands on the field.
    bool sandbox = false;

    static void Describe(eng::ScriptType<LevelRules>& t) {
        t.Field("playingAs", &LevelRules::playingAs);
        t.Field("playingAgainst", &LevelRules::playingAgainst);
        t.Field("sandbox", &LevelRules::sandbox);
    }
};
