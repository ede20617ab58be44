#pragma once
// Navigation agents: components, authoring, and the stages of each fixed step.
#include "engine/navigation/AgentAuthoring.h"
#include "engine/navigation/AgentBaker.h"
#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentCellGrid.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"
#include "engine/navigation/AgentDetourSystem.h"
#include "engine/navigation/AgentFootprint.h"
#include "engine/navigation/AgentForceSystemGroup.h"
#include "engine/navigation/AgentLocomotion.h"
#include "engine/navigation/AgentLocomotionSystem.h"
#include "engine/navigation/AgentLocomotionSystemGroup.h"
#include "engine/navigation/AgentNeighbourSnapshot.h"
#include "engine/navigation/AgentOverlapSystem.h"
#include "engine/navigation/AgentPath.h"
#include "engine/navigation/AgentPathingSystemGroup.h"
#include "engine/navigation/AgentSeekingSystem.h"
#include "engine/navigation/AgentSeekingSystemGroup.h"
#include "engine/navigation/AgentSeparationSystem.h"
#include "engine/navigation/AgentShape.h"
#include "engine/navigation/AgentSystemGroup.h"

namespace eng {

// Adds the four navigation stages and the default seeking, the way round bodies, separation,
// locomotion and parting of overlaps to a world.
inline void AddNavigationSystems(World& world) {
    world.AddSystem<AgentSeekingSystem>();
    world.AddSystem<AgentPathingSystemGroup>();
    world.AddSystem<AgentDetourSystem>();
    world.AddSystem<AgentSeparationSystem>();
    world.AddSystem<AgentLocomotionSystem>();
    world.AddSystem<AgentOverlapSystem>();
}

}  // namespace eng
