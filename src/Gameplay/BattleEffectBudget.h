#pragma once
#include "engine/ecs/EntityManager.h"

// Storage for the shells, effects and sounds a battle makes, taken when it starts rather than in
// its frames (EntityManager::ReserveInstances): one live copy per weapon of each template it fires
// (its shell, muzzle flash and shot sound, and the shell's impact), and one per unit of each death
// effect and sound, and room for two and a half times the chunks the battle uses at its start.
// That covers the peak of a battle where every weapon fires at once and the first volley's sounds
// still play as the second lands; past it, storage grows as before.
class BattleEffectBudget {
public:
    static void Reserve(eng::EntityManager& em);
};
