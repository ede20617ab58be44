#pragma once
#include "Combat/DeadTag.h"
#include "DamageSystem/DamageSystem.h"
#include "Death/DeathSystem.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// Crew figures play their dying clip once their vehicle is dead, in every game state. Runs
// before the animator update, so a request shows in the frame it is made.
class VehicleCrewAnimationSetterSystem : public eng::SystemBase {
public:
    using UpdateAfter = eng::TypeList<DamageSystem>;
    using UpdateBefore = eng::TypeList<eng::AnimatorSystem, DeathSystem>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery crewQuery_;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<eng::Parent> entitiesWithParents;
};
