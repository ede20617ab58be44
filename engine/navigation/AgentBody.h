#pragma once
#include "engine/math/Math.h"

namespace eng {

// The moving state of a navigation agent. Seeking writes the force and the remaining distance,
// locomotion turns the force into velocity and movement. A new agent waits, stopped, for its
// first destination.
struct AgentBody {
    float3 Force{0.0f, 0.0f, 0.0f};
    float3 Velocity{0.0f, 0.0f, 0.0f};  // world units per second
    float3 Destination{0.0f, 0.0f, 0.0f};
    float RemainingDistance = 0.0f;
    bool IsStopped = true;

    // Heads for a new point; whatever the agent is doing keeps its momentum.
    void SetDestination(const float3& destination) {
        Destination = destination;
        IsStopped = false;
    }
    // Halts at once (no braking); the destination stays for a later restart.
    void Stop() {
        Velocity = float3(0.0f);
        IsStopped = true;
    }
};

}  // namespace eng
