#pragma once
#include "Combat/DeadTag.h"
#include "Gameplay/StateSystemGroups.h"
#include "Movement/MovementSystem.h"
#include "Rotation/RotationSystem.h"
#include "Spatial System/SpatialSystem.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Chooses the infantry clips from the previous frame's movement and combat decisions and from
// this frame's deaths: walking, then firing, then reloading for the living, dying for the dead;
// the last request of an update stands.
class AnimationSetterSystem : public eng::SystemBase {
public:
    using UpdateInGroup = PlayingStateSystemGroup;
    using UpdateAfter = eng::TypeList<RotationSystem, SpatialSystem>;
    using UpdateBefore = eng::TypeList<MovementSystem>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery InfantryQuery;
    eng::ComponentLookup<eng::LocalToWorld> entitiesWithPositions;
    eng::ComponentLookup<DeadTag> deadEntities;
};
