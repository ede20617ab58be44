#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/ecs/Entity.h"
#include "engine/scene/ScriptType.h"

namespace eng {
class EntityManager;
}

class LevelRules;
class UnitsSpawner;

// Turns each tap or left click in preparation into a ray from the main camera: a hit on a unit
// the player may remove removes it, a hit on a spawn zone places the selected unit there.
// Disabled when the battle starts.
class SpawningController : public eng::Script {
public:
    // The removed unit's price, once per removed unit, before it is destroyed.
    eng::Event<int> unitDespawned;
    LevelRules* levelRules = nullptr;
    UnitsSpawner* spawner = nullptr;

    void Update() override;
    // Removes every unit the player may remove (both sides in a sandbox), whatever the state.
    void ClearAll();

    static void Inject(eng::InjectionType<SpawningController>& t);

    // U and its descendants through the child lists, U first, depth-first in child order.
    static std::vector<eng::Entity> UnitTree(const eng::EntityManager& em, eng::Entity unit);

private:
    bool MayRemove(eng::Entity unit) const;
    // Raises unitDespawned with its price, then destroys it and every descendant.
    void Remove(eng::Entity unit);
};
