/*
 * Holds the editor-set values of one turret weapon, which TurretBaker turns into components.
 * Describe registers them by name with the engine, and GetStats returns a subset of them for
 * display.
 */
#pragma once
#include <string>

#include "Combat/CountryOwner.h"
#include "Combat/UnitType.h"
#include "Combat/Authorings/WeaponAuthoringFields.h"
#include "Unit/Preview/IWeaponStatsHandler.h"
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"
#include "engine/scene/TemplateRef.h"

// One weapon on a direct child object of a vehicle or defensive structure.
class TurretAuthoring : public eng::Script, public IWeaponStatsHandler {
public:
    std::string weaponName;
    bool primary = false;
    CountryOwner countryOwner = CountryOwner::Unknown;
    // Firing adds a margin of 5 and needs a distance strictly below the sum: with 50, a target 55
    // away is not shot at.
    float attackDistance = 0;
    // x moves the muzzle along the weapon's forward axis, y straight up in the world.
    eng::float2 spawnShellOffset{0, 0};
    // Half-width of the random shift of the aim point on each axis: 2 gives -2 to 2, so larger
    // values scatter more.
    float accuracy = 0;
    float firerate = 0;
    int32_t ammoCapacity = 0;
    float reloadTime = 0;
    UnitType preferedEnemyTarget = UnitType::Unknown;
    eng::TemplateRef shellPrefab;
    eng::TemplateRef vfxPrefab;
    eng::TemplateRef shootSoundEffectPrefab;
    float rotationSpeed = 0;
    float maxRotationAngles = 360;  // 0 to 360

    WeaponDisplayStats GetStats() const override {
        return StatsOf(weaponName, attackDistance, accuracy, firerate, ammoCapacity, reloadTime, shellPrefab);
    }

    static void Describe(eng::ScriptType<TurretAuthoring>& t) {
        using A = TurretAuthoring;
        t.Field("weaponName", &A::weaponName);
        t.Field("primary", &A::primary);
        t.Field("countryOwner", &A::countryOwner);
        DescribeWeaponFields(t);
        t.Field("maxRotationAngles", &A::maxRotationAngles, eng::FieldRange::Between(0, 360));
    }
};
