#pragma once
#include "Spawning/ECS/SpawnZoneType.h"
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"

// A zone of the battlefield where units may be placed. Its collider sits on the same object, so
// that a tap's ray hits the entity that carries the zone.
class SpawnZoneAuthoring : public eng::Script {
public:
    SpawnZoneType zoneType = SpawnZoneType::Player;
    eng::float3 baseUnitRotation{0, 0, 0};  // Euler degrees given to units placed here

    static void Describe(eng::ScriptType<SpawnZoneAuthoring>& t) {
        t.Field("zoneType", &SpawnZoneAuthoring::zoneType);
        t.Field("baseUnitRotation", &SpawnZoneAuthoring::baseUnitRotation);
    }
};
