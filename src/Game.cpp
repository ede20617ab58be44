#include "Game.h"

#include "engine/physics/Physics.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/ColliderAuthoring.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/Transforms.h"

void RegisterGameScripts(eng::ScriptRegistry& registry) {
    eng::RegisterEngineScripts(registry);
}

void RegisterGameBakers(eng::BakerRegistry& registry) {
    (void)registry;
}

void AddGameSystems(eng::World& world) {
    // Engine stages: fixed step (navigation stages, then the physics rebuild), transform update.
    eng::AddPhysicsSystems(world);
    eng::AddTransformSystems(world);

    // Game systems, registered in frame order; each also declares its group and ordering, and
    // registration order settles what the declarations leave open:
    //   ShellSystem, PreparationStateSystemGroup (UnitSpawningSystem), DamageSystem,
    //   VehicleCrewAnimationSetterSystem, the animator update, DeathSystem, AudioSystem,
    //   PlayingStateSystemGroup (RotationSystem, SpatialSystem, AnimationSetterSystem,
    //   MovementSystem, CombatSystem, MovementTargetSetterSystem).
}
