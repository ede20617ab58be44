/*
 * Holds the authored values of an infantry unit together with those of its weapon. Describe
 * registers them as scene data, and GetStats offers some of them through IWeaponStatsHandler.
 */
#pragma once
#include <string>

#include "Combat/Authorings/BaseUnit.h"
#include "Combat/Authorings/WeaponAuthoringFields.h"
#include "Unit/Preview/IWeaponStatsHandler.h"
#include "engine/math/Math.h"
#include "engine/scene/TemplateRef.h"

class InfantryUnitAuthoring : public BaseUnit, public IWeaponStatsHandler {
public:
    std::string weaponName;
    float attackDistance = 0;
    eng::float2 spawnShellOffset{0, 0};
    float accuracy = 0;
    float firerate = 0;
    int32_t ammoCapacity = 0;
    float reloadTime = 0;
    UnitType preferedEnemyTarget = UnitType::Unknown;
    eng::TemplateRef shellPrefab;
    eng::TemplateRef vfxPrefab;
    eng::TemplateRef shootSoundEffectPrefab;
    float rotationSpeed = 0;

    /* There is no armour field here, so infantry reports a fixed 0. */
    int32_t GetArmor() const override { return 0; }
    UnitType GetUnitType() const override { return UnitType::Infantry; }
    WeaponDisplayStats GetStats() const override {
        /* The shell offset, preferred target, effect templates and rotation speed are not passed
           on, so changing them leaves these stats as they are. */
        return StatsOf(weaponName, attackDistance, accuracy, firerate, ammoCapacity, reloadTime, shellPrefab);
    }

    static void Describe(eng::ScriptType<InfantryUnitAuthoring>& t) {
        using A = InfantryUnitAuthoring;
        t.Base<BaseUnit>();
        t.Field("weaponName", &A::weaponName);
        DescribeWeaponFields(t);
    }
};
