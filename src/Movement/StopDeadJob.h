#pragma once
#include "engine/navigation/AgentBody.h"

// A dead unit's agent stays stopped.
struct StopDeadJob {
    void Execute(eng::AgentBody& agent) const { agent.Stop(); }
};
