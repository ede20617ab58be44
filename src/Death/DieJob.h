#pragma once
#include "Audio/ECS/OnDeadAudioPlayComponent.h"
#include "Combat/HealthComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Death/VFX/DeadVFXBufferComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentShape.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/transforms/TransformComponents.h"

// Turns a unit at zero health or below into a wreck; every change goes through the buffer.
struct DieJob {
    eng::EntityCommandBuffer::ParallelWriter ECB;
    eng::ComponentLookup<eng::PhysicsCollider> entitiesWithColliders;
    eng::ComponentLookup<WeaponComponent> entitiesThatCanAttack;
    eng::ComponentLookup<eng::LocalTransform> entitiesWithPositions;
    eng::ComponentLookup<RotationComponent> entitiesThatCanRotate;
    eng::ComponentLookup<UnitComponent> unitEntities;
    eng::BufferLookup<eng::Child> children;
    eng::BufferLookup<DeadVFXBufferComponent> entitiesWithDiedVfx;
    eng::ComponentLookup<OnDeadAudioPlayComponent> entitiesWithDiedAudio;
    eng::ComponentLookup<eng::AgentShape> entitiesWithAgents;

    void Execute(eng::Entity entity, eng::SortKey sortKey, const HealthComponent& health);

    // The turn of every death effect about its own x axis.
    static constexpr float DeathEffectTurnRadians = -90.0f;
};
