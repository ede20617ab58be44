#pragma once
#include "Combat/OwnerComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Stamps the owner chosen for units placed in a sandbox level, during preparation only.
class UnitSpawningSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PreparationStateSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::BufferLookup<eng::Child> childrensBuffer;
    eng::ComponentLookup<OwnerComponent> entitiesWithOwners;
    eng::EntityQuery commandQuery;
};
