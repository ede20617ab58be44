#pragma once
// Counts what the battle runner reports: living units per side (a unit record and an owner, no
// dead tag, as the side count of a level counts them), wrecks and shells in flight.
#include <utility>
#include <vector>

#include "Combat/CountryOwner.h"
#include "engine/ecs/Ecs.h"

struct BattleCount {
    // Sides in ascending order of their value, each with its living units.
    std::vector<std::pair<CountryOwner, int>> living;
    int wrecks = 0;
    int shells = 0;

    int LivingOf(CountryOwner side) const;
    // Sides that still have a living unit.
    int SidesStanding() const;
};

class BattleCensus {
public:
    explicit BattleCensus(eng::EntityManager& entities);

    BattleCount Count() const;

private:
    eng::EntityQuery living_;
    eng::EntityQuery wrecks_;
    eng::EntityQuery shells_;
};
