#pragma once
#include "Shells/ShellComponent.h"
#include "engine/transforms/TransformComponents.h"

// Straight flight along the shell's forward at constant speed; no gravity, no drag.
struct MoveShellsJob {
    float deltaTime = 0;

    void Execute(eng::LocalTransform& transform, const ShellComponent& shell) const {
        const eng::float3 forward = eng::math::rotate(transform.Rotation, eng::float3(0, 0, 1));
        transform.Position += forward * shell.speed * deltaTime;
    }
};
