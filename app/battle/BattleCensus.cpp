/*
 * Tallies living units per owner, wrecks and shells through three entity queries that are built
 * once in the constructor and read again on every count, so a single census can be sampled frame
 * after frame on the same entity world.
 */
#include "BattleCensus.h"

#include <algorithm>

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Shells/ShellComponent.h"

int BattleCount::LivingOf(CountryOwner side) const {
    for (const auto& [owner, n] : living)
        if (owner == side) return n;
    return 0;
}

int BattleCount::SidesStanding() const {
    return int(std::count_if(living.begin(), living.end(), [](const auto& s) { return s.second > 0; }));
}

BattleCensus::BattleCensus(eng::EntityManager& entities)
    : living_(eng::QueryBuilder().WithAll<UnitComponent, OwnerComponent>().WithNone<DeadTag>().Build(entities)),
      wrecks_(eng::QueryBuilder().WithAll<UnitComponent, DeadTag>().Build(entities)),
      shells_(eng::QueryBuilder().WithAll<ShellComponent>().Build(entities)) {}

BattleCount BattleCensus::Count() const {
    BattleCount count;
    for (const OwnerComponent& o : living_.ToComponentDataArray<OwnerComponent>()) {
        // A side gets an entry only when its first living unit turns up, so a side that has been
        // wiped out is absent from the list instead of standing there with 0; LivingOf answers 0
        // for it.
        auto it = std::find_if(count.living.begin(), count.living.end(), [&](const auto& s) { return s.first == o.owner; });
        if (it == count.living.end())
            count.living.emplace_back(o.owner, 1);
        else
            ++it->second;
    }
    std::sort(count.living.begin(), count.living.end());
    count.wrecks = wrecks_.CalculateEntityCount();
    count.shells = shells_.CalculateEntityCount();
    return count;
}
