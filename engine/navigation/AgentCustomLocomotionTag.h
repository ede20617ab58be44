#pragma once

namespace eng {

// On agents that the game steers and drives itself: the default seeking, separation and
// locomotion leave them alone (they still count as neighbours for the separation of others).
struct AgentCustomLocomotionTag {};

}  // namespace eng
