/*
 * Copies a zone's side and rotation onto its entity, where tap handling reads them.
 */
#include "Spawning/ECS/SpawnZoneBaker.h"

#include "Spawning/ECS/SpawnZoneComponent.h"

void SpawnZoneBaker::Bake(const SpawnZoneAuthoring& authoring) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::None);
    AddComponent(e, SpawnZoneComponent{authoring.zoneType, authoring.baseUnitRotation});
}
