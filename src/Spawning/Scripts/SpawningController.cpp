/*
 * Turns a tap or click into a unit removed or placed, and clears units on demand. Update casts a
 * ray from the pointer and lets the entity it hits decide: a unit goes through MayRemove to
 * Remove, a spawn zone goes to the spawner. ClearAll puts each unit through the same two steps.
 * The level rules set the limits: a sandbox opens both sides, otherwise only the player's own
 * units and zone respond.
 */
#include "Spawning/Scripts/SpawningController.h"

#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/LevelRules.h"
#include "Helpers/Helpers.h"
#include "Helpers/IMainCamera.h"
#include "Spawning/ECS/SpawnZoneComponent.h"
#include "Spawning/Scripts/UnitsSpawner.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/transforms/TransformComponents.h"

namespace {
constexpr float RayLength = 1000.0f;
}

void SpawningController::Inject(eng::InjectionType<SpawningController>& t) {
    t.Field("levelRules", &SpawningController::levelRules);
    t.Field("spawner", &SpawningController::spawner);
}

void SpawningController::Update() {
    if (Helpers::IsOverUI()) return;
    const eng::Input& input = eng::Input::Default();
    // One finger that just touched down, or failing that a left click; two fingers are a
    // camera gesture. Our input keeps touches apart from the mouse, so a touch aims with its
    // own position.
    eng::float2 pointer;
    if (input.touchCount() == 1 && input.GetTouch(0).phase == eng::TouchPhase::Began)
        pointer = input.GetTouch(0).position;
    else if (input.GetMouseButtonDown(0))
        pointer = input.mousePosition();
    else
        return;
    eng::Log::Info("touched");

    eng::World* world = eng::World::DefaultGameObjectInjectionWorld;
    const IMainCamera* camera = IMainCamera::Main();
    // MayRemove and Remove use the world, and MayRemove the rules, without checking again, so both
    // must be known to exist from here on.
    if (!world || !camera || !levelRules) return;
    const eng::Ray ray = camera->ScreenPointToRay(pointer);
    eng::RaycastHit hit;
    if (!eng::GetPhysicsWorld(*world).CastRay({ray.origin, ray.origin + ray.direction * RayLength}, hit)) return;
    eng::Log::Info("hitted");

    eng::EntityManager& em = world->GetEntityManager();
    const eng::Entity target = hit.Entity;
    if (em.HasComponent<UnitComponent>(target) && em.HasComponent<OwnerComponent>(target)) {
        // A unit the player may not remove hides whatever lies behind it.
        if (MayRemove(target)) Remove(target);
        return;
    }
    // A negative selection means no unit is chosen, so a tap on a zone places nothing.
    if (!em.HasComponent<SpawnZoneComponent>(target) || !spawner || spawner->currentSelectedUnit < 0) return;
    const SpawnZoneComponent zone = em.GetComponentData<SpawnZoneComponent>(target);
    // In a sandbox the zone's type picks the owner passed along; elsewhere the call names no
    // owner, and a tap on an enemy zone does nothing.
    if (levelRules->sandbox) {
        const CountryOwner side =
            zone.zoneType == SpawnZoneType::Player ? levelRules->playingAs : levelRules->playingAgainst;
        spawner->Spawn(hit.Position, zone.baseUnitRotation, side);
    } else if (zone.zoneType == SpawnZoneType::Player) {
        spawner->Spawn(hit.Position, zone.baseUnitRotation);
    }
}

void SpawningController::ClearAll() {
    eng::World* world = eng::World::DefaultGameObjectInjectionWorld;
    if (!world || !levelRules) return;
    eng::EntityManager& em = world->GetEntityManager();
    // The units are copied to a list first, because removing them while walking the query would
    // change what it walks.
    const std::vector<eng::Entity> units =
        eng::QueryBuilder().WithAll<UnitComponent, OwnerComponent>().Build(em).ToEntityArray();
    for (eng::Entity unit : units)
        if (em.Exists(unit) && MayRemove(unit)) Remove(unit);
}

bool SpawningController::MayRemove(eng::Entity unit) const {
    const eng::EntityManager& em = eng::World::DefaultGameObjectInjectionWorld->GetEntityManager();
    return levelRules->sandbox || em.GetComponentData<OwnerComponent>(unit).owner == levelRules->playingAs;
}

void SpawningController::Remove(eng::Entity unit) {
    eng::EntityManager& em = eng::World::DefaultGameObjectInjectionWorld->GetEntityManager();
    // The price is read and announced while the unit still exists; listeners run before anything
    // is destroyed.
    unitDespawned.Invoke(em.GetComponentData<UnitComponent>(unit).unitPrice);
    // The whole tree is listed before the first removal, since the child buffers it is found
    // through go away with their entities.
    for (eng::Entity e : UnitTree(em, unit))
        if (em.Exists(e)) em.DestroyEntity(e);
}

std::vector<eng::Entity> SpawningController::UnitTree(const eng::EntityManager& em, eng::Entity unit) {
    std::vector<eng::Entity> tree;
    // An explicit stack instead of recursion; children pushed in reverse keep the pre-order.
    std::vector<eng::Entity> pending{unit};
    // For a unit with children A and B, where A has child C, the stack holds B then A; A is popped
    // and C pushed, giving unit, A, C, B.
    while (!pending.empty()) {
        const eng::Entity e = pending.back();
        pending.pop_back();
        tree.push_back(e);
        if (!em.HasBuffer<eng::Child>(e)) continue;
        const auto children = em.GetBuffer<eng::Child>(e);
        for (int i = children.Length() - 1; i >= 0; --i) pending.push_back(children[i].Value);
    }
    return tree;
}
