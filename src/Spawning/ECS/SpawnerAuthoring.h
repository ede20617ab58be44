#pragma once
#include <vector>

#include "Spawning/Scripts/UnitsSpawner.h"
#include "engine/scene/ScriptType.h"

// The spawner object of a battle scene's entity content: the units the player can place.
class SpawnerAuthoring : public eng::Script {
public:
    // Must be the same as in units spawner: one index addresses both lists.
    std::vector<UnitsSpawner::UnitAndPreviewer> availableUnits;

    static void Describe(eng::ScriptType<SpawnerAuthoring>& t) {
        t.Field("availableUnits", &SpawnerAuthoring::availableUnits);
    }
};
