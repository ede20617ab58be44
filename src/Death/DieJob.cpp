#include "Death/DieJob.h"

#include "Combat/DeadTag.h"

void DieJob::Execute(eng::Entity entity, eng::SortKey sortKey, const HealthComponent& health) {
    // NaN never dies: the comparison is false for it.
    if (!(health.currentHealth <= 0)) return;

    // Dead vehicles stay in the way as wrecks; other dead units stop blocking rays and shells.
    UnitComponent unit;
    const bool isVehicle = unitEntities.TryGetComponent(entity, unit) && unit.type == UnitType::Vehicle;
    if (!isVehicle && entitiesWithColliders.HasComponent(entity))
        ECB.RemoveComponent<eng::PhysicsCollider>(sortKey, entity);
    // Nor do they stand in the way of the living: their agent leaves the separation.
    if (!isVehicle && entitiesWithAgents.HasComponent(entity)) ECB.RemoveComponent<eng::AgentShape>(sortKey, entity);

    if (entitiesThatCanAttack.HasComponent(entity)) ECB.RemoveComponent<WeaponComponent>(sortKey, entity);
    if (entitiesThatCanRotate.HasComponent(entity)) ECB.RemoveComponent<RotationComponent>(sortKey, entity);

    eng::LocalTransform here;
    entitiesWithPositions.TryGetComponent(entity, here);

    OnDeadAudioPlayComponent audio;
    if (entitiesWithDiedAudio.TryGetComponent(entity, audio) && !audio.audioSourcePrefab.IsNull()) {
        eng::Entity sound = ECB.Instantiate(sortKey, audio.audioSourcePrefab);
        ECB.SetComponent(sortKey, sound, eng::LocalTransform::FromPosition(here.Position));
    }

    // Only direct children: the turrets of a vehicle or structure.
    eng::DynamicBuffer<eng::Child> kids;
    if (children.TryGetBuffer(entity, kids)) {
        for (int i = 0; i < kids.Length(); ++i) {
            eng::Entity child = kids[i].Value;
            if (entitiesThatCanAttack.HasComponent(child)) ECB.RemoveComponent<WeaponComponent>(sortKey, child);
            if (entitiesThatCanRotate.HasComponent(child)) ECB.RemoveComponent<RotationComponent>(sortKey, child);
        }
    }

    eng::DynamicBuffer<DeadVFXBufferComponent> effects;
    if (entitiesWithDiedVfx.TryGetBuffer(entity, effects)) {
        for (int i = 0; i < effects.Length(); ++i) {
            eng::Entity effect = ECB.Instantiate(sortKey, effects[i].value);
            // Radians, so the effect ends up turned -116.62 degrees about x.
            ECB.AddComponent(sortKey, effect,
                             eng::LocalTransform::FromPosition(here.Position).RotateX(DeathEffectTurnRadians));
        }
    }

    ECB.AddComponent(sortKey, entity, DeadTag{});
}
