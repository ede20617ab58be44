/*
 * Turns a unit id into an entity in the world and settles its price. The two short Spawn forms
 * take the id from the current selection and hand it to the full form, which checks the id,
 * catalogue entry and template, moves the money and then calls SpawnEntity. SpawnEntity itself
 * never touches money, so calling it directly places a unit without a charge. Both of these look
 * the template up through FindTemplate, which keeps nothing between calls.
 */
#include "Spawning/Scripts/UnitsSpawner.h"

#include <vector>

#include "Gameplay/LevelRules.h"
#include "Gameplay/MoneyHandler.h"
#include "Spawning/ECS/EntitySpawnerTag.h"
#include "Spawning/ECS/SetOwnerToChildsCommand.h"
#include "Spawning/ECS/UnitBufferComponent.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

void UnitsSpawner::Inject(eng::InjectionType<UnitsSpawner>& t) {
    t.Field("levelRules", &UnitsSpawner::levelRules);
    t.Field("moneyHandler", &UnitsSpawner::moneyHandler);
}

void UnitsSpawner::Spawn(eng::float3 position, eng::float3 rotation) {
    if (currentSelectedUnit < 0) return;
    // Unknown is only a filler here: with changeOwner false, SpawnEntity never reads the owner.
    Spawn(currentSelectedUnit, position, eng::math::eulerDegrees(rotation), false, CountryOwner::Unknown);
}

void UnitsSpawner::Spawn(eng::float3 position, eng::float3 rotation, CountryOwner newOwner) {
    if (currentSelectedUnit < 0) return;
    Spawn(currentSelectedUnit, position, eng::math::eulerDegrees(rotation), true, newOwner);
}

eng::Entity UnitsSpawner::FindTemplate(int unitId) const {
    eng::World* world = eng::World::DefaultGameObjectInjectionWorld;
    if (!world || unitId < 0) return eng::Entity::Null();
    eng::EntityManager& em = world->GetEntityManager();
    // Only the first entity found with the tag supplies the templates; the buffers of others are
    // ignored.
    std::vector<eng::Entity> spawners = eng::QueryBuilder().WithAll<EntitySpawnerTag>().Build(em).ToEntityArray();
    if (spawners.empty() || !em.HasBuffer<UnitBufferComponent>(spawners.front())) return eng::Entity::Null();
    auto units = em.GetBuffer<UnitBufferComponent>(spawners.front());
    if (unitId >= units.Length()) return eng::Entity::Null();
    eng::Entity unit = units[unitId].value;
    // An entity handle can outlive its entity, so a template that was destroyed since is reported
    // as null, like an unknown id.
    return em.Exists(unit) ? unit : eng::Entity::Null();
}

void UnitsSpawner::Spawn(int unitId, eng::float3 position, eng::quaternion rotation, bool changeOwner,
                         CountryOwner newOwner) {
    // Everything that could stop the placement is checked before the money moves, so a unit
    // that cannot be placed (no spawner entity, an id outside either list) costs nothing.
    if (unitId < 0 || unitId >= static_cast<int>(availableForSpawnUnits.size())) return;
    UnitPreviewer* previewer = availableForSpawnUnits[size_t(unitId)].previewer;
    if (!previewer || !moneyHandler || FindTemplate(unitId) == eng::Entity::Null()) return;

    const int32_t price = previewer->GetInfo().unitPrice;
    if (levelRules && levelRules->sandbox) {
        moneyHandler->AddMoney(price);
    } else {
        // A balance equal to the price is enough: with 100 in hand and a price of 100, the test
        // 100 < 100 fails and the purchase goes through.
        if (moneyHandler->money() < price) return;
        moneyHandler->RemoveMoney(price);
    }
    eng::Log::Info("Task to spawn unit added");
    SpawnEntity(unitId, position, rotation, changeOwner, newOwner);
}

eng::Entity UnitsSpawner::SpawnEntity(int unitId, eng::float3 position, eng::quaternion rotation, bool changeOwner,
                                      CountryOwner newOwner) {
    eng::Log::Info("Starting spawning entity...");
    const eng::Entity unitTemplate = FindTemplate(unitId);
    if (unitTemplate == eng::Entity::Null()) return eng::Entity::Null();
    eng::EntityManager& em = eng::World::DefaultGameObjectInjectionWorld->GetEntityManager();
    const eng::Entity unit = em.Instantiate(unitTemplate);
    // Setting component data needs the component to be there already, so a template without a
    // LocalTransform is instantiated but not positioned.
    if (em.HasComponent<eng::LocalTransform>(unit))
        em.SetComponentData(unit, eng::LocalTransform::FromPositionRotation(position, rotation));
    eng::Log::Info("Entity spawned");
    if (changeOwner) {
        // The owner is not written here; the new unit only receives the command that asks for the
        // change.
        em.AddComponentData(unit, SetOwnerToChildsCommand{newOwner, 0});
        eng::Log::Info("Task to change owner added");
    }
    return unit;
}
