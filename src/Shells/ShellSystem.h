#pragma once
#include <vector>

#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"

// Flies and expires shells in every game state, paused included.
class ShellSystem : public eng::SystemBase {
public:
    using UpdateBefore = eng::TypeList<PreparationStateSystemGroup, PlayingStateSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery moveQuery;
    eng::EntityQuery destroyQuery;
    // The destruction list of an update, kept for its capacity.
    std::vector<eng::Entity> expired;  // per shell of the query, null if it lives on
    std::vector<eng::Entity> doomed;
};
