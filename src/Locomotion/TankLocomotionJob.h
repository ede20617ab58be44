#pragma once
#include "Locomotion/TankLocomotion.h"
#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentShape.h"
#include "engine/transforms/TransformComponents.h"

// Drives a tank one fixed step: arrival, braking, hull turn towards the velocity, the drive cut
// while the velocity points well to the hull's right, acceleration and the move itself.
struct TankLocomotionJob {
    // Right of the hull by more than this (10 degrees, in radians, against the sine) cuts the drive.
    static constexpr float DriveCutThreshold = 0.17453292f;
    static constexpr float ArrivalTolerance = 0.001f;
    static constexpr float MinimumSpeed = 0.001f;

    float deltaTime = 0;

    void Execute(eng::LocalTransform& transform, eng::AgentBody& body, const TankLocomotion& locomotion,
                 const eng::AgentShape& shape) const;
};
