#pragma once
#include <cstdint>
#include <string>

#include "Unit/Preview/WeaponDisplayStats.h"
#include "engine/scene/TemplateRef.h"

// Implemented by every authoring that carries a weapon of its own (infantry, self-propelled guns,
// turrets), so the catalogue can list a unit's weapons wherever they sit in its tree.
class IWeaponStatsHandler {
public:
    virtual WeaponDisplayStats GetStats() const = 0;
    virtual ~IWeaponStatsHandler() = default;

protected:
    // The same assembly for every weapon authoring: its own values, and the damage and
    // penetration of the shell it fires. Nothing is cached, so edits show at once. A shell
    // template that is unset or carries no ShellAuthoring reports 0 damage and penetration.
    static WeaponDisplayStats StatsOf(const std::string& weaponName, float attackDistance, float accuracy,
                                      float firerate, int32_t ammoCapacity, float reloadTime,
                                      const eng::TemplateRef& shellPrefab);
};
