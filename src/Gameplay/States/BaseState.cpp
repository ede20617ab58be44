/*
 * Turns three system groups of the default world on or off in one call, which is how the game
 * states take effect.
 */
#include "Gameplay/States/BaseState.h"

#include "Gameplay/StateSystemGroups.h"
#include "engine/ecs/Ecs.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"

void BaseState::SetGroups(bool preparation, bool playing, bool locomotion) {
    eng::World* world = eng::World::DefaultGameObjectInjectionWorld;
    if (!world) return;
    // Each group is tested on its own, so a missing one does not keep the others from being set.
    if (auto* group = world->GetExistingSystem<PreparationStateSystemGroup>()) group->Enabled = preparation;
    if (auto* group = world->GetExistingSystem<PlayingStateSystemGroup>()) group->Enabled = playing;
    if (auto* group = world->GetExistingSystem<eng::AgentLocomotionSystemGroup>()) group->Enabled = locomotion;
}
