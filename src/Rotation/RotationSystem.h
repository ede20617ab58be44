#pragma once
#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Turns weapons and units towards the aim that firing set in the previous frame.
class RotationSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery NotDeadQuery;
    eng::ComponentLookup<eng::Parent> entitiesWithParents;
    eng::ComponentLookup<eng::LocalToWorld> parentTransforms;
};
