#pragma once
#include "engine/navigation/AgentAuthoring.h"
#include "engine/scene/Baker.h"

namespace eng {

// Bakes an agent authoring into the agent's body (stopped, no destination yet), shape and
// default locomotion values.
class AgentBaker : public Baker<AgentAuthoring> {
public:
    void Bake(const AgentAuthoring& authoring) override;
};

}  // namespace eng
