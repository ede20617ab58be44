/*
 * Copies a weapon's own figures into a display record and adds the damage and penetration found on
 * its shell template.
 */
#include "Unit/Preview/IWeaponStatsHandler.h"

#include "Shells/ShellAuthoring.h"
#include "Unit/Preview/DisplayNumbers.h"
#include "engine/scene/GameObject.h"

WeaponDisplayStats IWeaponStatsHandler::StatsOf(const std::string& weaponName, float attackDistance, float accuracy,
                                                float firerate, int32_t ammoCapacity, float reloadTime,
                                                const eng::TemplateRef& shellPrefab) {
    const ShellAuthoring* shell = shellPrefab.root ? shellPrefab.root->GetScript<ShellAuthoring>() : nullptr;
    WeaponDisplayStats stats;
    stats.weaponName = weaponName;
    stats.firingDistance = attackDistance;
    stats.accuracy = accuracy;
    stats.firerate = firerate;
    stats.ammoCapacity = ammoCapacity;
    stats.reloadTime = reloadTime;
    // Cut toward zero, not rounded, so a damage of 45.9 shows as 45. The null check covers both an
    // unset template and one without a ShellAuthoring.
    stats.damage = shell ? TruncateForDisplay(shell->damage) : 0;
    stats.penetration = shell ? TruncateForDisplay(shell->penetration) : 0;
    return stats;
}
