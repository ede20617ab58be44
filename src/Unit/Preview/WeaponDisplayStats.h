#pragma once
#include <cstdint>
#include <string>

// The figures of one weapon as the catalogue shows them; display only, the battle never reads them.
struct WeaponDisplayStats {
    std::string weaponName;
    float firingDistance = 0;  // world units
    float accuracy = 0;        // half-width of the spread, world units
    float firerate = 0;        // seconds between shots
    int32_t ammoCapacity = 0;
    float reloadTime = 0;  // seconds
    int32_t damage = 0;
    int32_t penetration = 0;
};
