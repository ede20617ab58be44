#pragma once

// How a tank drives, on the entity of its navigation agent.
struct TankLocomotion {
    float Speed;             // top drive speed, world units per second
    float Acceleration;      // per second: velocity interpolation factor = step time x Acceleration
    float AngularSpeed;      // per second: rotation interpolation factor = step time x AngularSpeed
    float StoppingDistance;  // arrival distance, world units
    bool AutoBreaking;       // slow down near the destination
};
