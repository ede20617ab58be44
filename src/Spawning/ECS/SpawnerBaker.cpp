/*
 * Turns the list of placeable units into a buffer of template entities on one tagged entity.
 * Templates are gathered in a local list and then copied over in the same order, so an index means
 * the same unit in both.
 */
#include "Spawning/ECS/SpawnerBaker.h"

#include <vector>

#include "Combat/Authorings/BaseUnit.h"
#include "Spawning/ECS/EntitySpawnerTag.h"
#include "Spawning/ECS/UnitBufferComponent.h"

void SpawnerBaker::Bake(const SpawnerAuthoring& authoring) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::None);
    // Templates first: building one adds entities and may move this one's storage.
    std::vector<UnitBufferComponent> units;
    for (const UnitsSpawner::UnitAndPreviewer& entry : authoring.availableUnits) {
        UnitBufferComponent element;
        // Placement sets its instances' local transform.
        element.value = GetEntity(entry.unit ? &entry.unit->GetGameObject() : nullptr, eng::TransformUsageFlags::Dynamic);
        // The element is still added, so later units keep their index.
        if (!entry.unit) Warn("an entry of availableUnits has no unit; placing it will place nothing");
        units.push_back(element);
    }
    AddComponent(e, EntitySpawnerTag{});
    auto buffer = AddBuffer<UnitBufferComponent>(e);
    for (const UnitBufferComponent& element : units) buffer.Add(element);
}
