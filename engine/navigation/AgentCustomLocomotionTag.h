#pragma once

namespace eng {

// On agents that the game steers and drives itself (vehicles): the default seeking and locomotion
// leave them alone. Separation treats them as solid bodies, by the footprint of their collider:
// they steer round one another, and walkers never end a step inside one.
struct AgentCustomLocomotionTag {};

}  // namespace eng
