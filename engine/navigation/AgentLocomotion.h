#pragma once

namespace eng {

// How the default locomotion drives an agent.
struct AgentLocomotion {
    float Speed = 3.5f;             // top speed, world units per second
    float Acceleration = 8.0f;      // world units per second squared, speeding up and braking
    float AngularSpeed = 120.0f;    // degrees per second
    float StoppingDistance = 0.0f;  // arrival distance, world units
    bool AutoBraking = true;        // slow down so as to stop at the stopping distance
};

}  // namespace eng
