#pragma once
#include "Spawning/ECS/SpawnZoneType.h"
#include "engine/math/Math.h"

// Where units may be placed, and how they are turned when placed there.
struct SpawnZoneComponent {
    SpawnZoneType zoneType = SpawnZoneType::Player;
    eng::float3 baseUnitRotation{0, 0, 0};  // Euler degrees
};
