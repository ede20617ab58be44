#pragma once
#include "Combat/OwnerComponent.h"
#include "Spawning/ECS/SetOwnerToChildsCommand.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Carries out a placed unit's owner command once its child list exists, or on the unit alone
// after four updates of waiting. Writes only the command's own wait count directly.
struct ChangeOwnerJob {
    eng::BufferLookup<eng::Child> childrensBuffer;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::EntityCommandBuffer::ParallelWriter ecb;

    void Execute(eng::Entity entity, eng::SortKey sortKey, SetOwnerToChildsCommand& command);

    // Updates a unit without children waits before it is stamped alone (the fifth update stamps).
    static constexpr uint8_t WaitedUpdates = 4;
};
