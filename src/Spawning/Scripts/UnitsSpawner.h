#pragma once
#include <vector>

#include "Combat/Authorings/BaseUnit.h"
#include "Combat/CountryOwner.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"
#include "engine/scene/StructType.h"

class LevelRules;
class MoneyHandler;

// Holds the placeable units and the current selection, charges a unit's price and places its
// template entity from the spawner entity.
class UnitsSpawner : public eng::Script {
public:
    // A placeable unit: its template object and its catalogue entry.
    struct UnitAndPreviewer {
        BaseUnit* unit = nullptr;
        UnitPreviewer* previewer = nullptr;

        static void Describe(eng::StructType<UnitAndPreviewer>& t) {
            t.Field("unit", &UnitAndPreviewer::unit);
            t.Field("previewer", &UnitAndPreviewer::previewer);
        }
    };

    LevelRules* levelRules = nullptr;
    MoneyHandler* moneyHandler = nullptr;
    // The index is the unit id. Must list the same units in the same order as the spawner
    // entity's authoring, whose template buffer the same id indexes.
    std::vector<UnitAndPreviewer> availableForSpawnUnits;
    // The selected unit id; -1 is none. One selection serves any number of placements.
    int currentSelectedUnit = -1;

    const std::vector<UnitAndPreviewer>& GetAvailableForSpawnUnits() const { return availableForSpawnUnits; }
    void SelectUnit(int unitId) { currentSelectedUnit = unitId; }

    // Place the selected unit at a world position, turned by Euler degrees; the second form
    // also orders its owner.
    void Spawn(eng::float3 position, eng::float3 rotation);
    void Spawn(eng::float3 position, eng::float3 rotation, CountryOwner newOwner);
    // Charges and places unit `unitId`. Nothing is charged unless the unit can be placed.
    void Spawn(int unitId, eng::float3 position, eng::quaternion rotation, bool changeOwner, CountryOwner newOwner);
    // Instantiates and positions the unit's entity; the null entity when nothing was placed.
    eng::Entity SpawnEntity(int unitId, eng::float3 position, eng::quaternion rotation, bool changeOwner,
                            CountryOwner newOwner);

    static void Describe(eng::ScriptType<UnitsSpawner>& t) {
        t.Field("availableForSpawnUnits", &UnitsSpawner::availableForSpawnUnits);
    }
    static void Inject(eng::InjectionType<UnitsSpawner>& t);

private:
    // The template entity of unit `unitId` on the spawner entity, or null.
    eng::Entity FindTemplate(int unitId) const;
};
