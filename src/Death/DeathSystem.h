/*
 * Finds entities with health but no DeadTag, passes those at zero or below to DieJob, and plays
 * the recorded changes back before the update ends. That playback adds the tag, which takes the
 * entity out of the query, so a unit dies once.
 */
#pragma once
#include "Audio/ECS/OnDeadAudioPlayComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "DamageSystem/DamageSystem.h"
#include "Death/VFX/DeadVFXBufferComponent.h"
#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentShape.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/transforms/TransformComponents.h"
#include "engine/transforms/TransformSystemGroup.h"

// Marks units at zero health dead, in every game state; nothing is destroyed.
class DeathSystem : public eng::SystemBase {
public:
    using UpdateAfter = eng::TypeList<DamageSystem>;
    using UpdateBefore = eng::TypeList<PlayingStateSystemGroup, eng::TransformSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    eng::EntityQuery NotDeadQuery;
    // The lookups are built in OnCreate and must be refreshed in OnUpdate before DieJob is made,
    // because the job takes its own copies.
    eng::ComponentLookup<eng::PhysicsCollider> entitiesWithColliders;
    eng::ComponentLookup<WeaponComponent> entitiesThatCanAttack;
    eng::ComponentLookup<eng::LocalTransform> entitiesWithPositions;
    eng::ComponentLookup<RotationComponent> entitiesThatCanRotate;
    eng::ComponentLookup<UnitComponent> unitEntities;
    eng::BufferLookup<eng::Child> children;
    eng::BufferLookup<DeadVFXBufferComponent> entitiesWithDiedVfx;
    eng::ComponentLookup<OnDeadAudioPlayComponent> entitiesWithDiedAudio;
    eng::ComponentLookup<eng::AgentShape> entitiesWithAgents;
};
