#pragma once
#include "engine/math/Math.h"

// Written by firing, consumed by turning; only the yaw of targetRotation is used.
struct RotationComponent {
    float rotationSpeed = 0;        // degrees per second
    float maxRotationAngles = 360;  // degrees; nothing reads it
    eng::quaternion targetRotation = eng::math::quat(0, 0, 0, 0);  // baked as four zeros
    bool rotationEnabled = false;
};
