#pragma once
#include "Locomotion/TankLocomotion.h"
#include "engine/navigation/AgentBody.h"
#include "engine/transforms/TransformComponents.h"

// Points a driving tank's force straight at its destination and measures the distance left.
struct TankSteeringJob {
    void Execute(eng::AgentBody& body, const TankLocomotion& locomotion, const eng::LocalTransform& transform) const;
};
