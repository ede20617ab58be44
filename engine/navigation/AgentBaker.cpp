#include "engine/navigation/AgentBaker.h"

#include <cmath>

#include "engine/navigation/AgentBody.h"
#include "engine/navigation/AgentLocomotion.h"
#include "engine/navigation/AgentPath.h"

namespace eng {

void AgentBaker::Bake(const AgentAuthoring& a) {
    Entity e = GetEntity(TransformUsageFlags::Dynamic);
    // Values that would freeze or fling the agent are baked as they stand, but said out loud.
    if (!(a.speed >= 0.0f) || !std::isfinite(a.speed)) Warn("NavigationAgent speed must be a number >= 0");
    if (!(a.acceleration > 0.0f) || !std::isfinite(a.acceleration))
        Warn("NavigationAgent acceleration must be a number > 0; its velocity will follow the force at once");
    if (!(a.radius >= 0.0f) || !std::isfinite(a.radius)) Warn("NavigationAgent radius must be a number >= 0");
    AddComponent(e, AgentBody{});
    AddComponent(e, AgentPath{});
    AddComponent(e, AgentShape{a.radius, a.height, a.shapeType});
    AddComponent(e, AgentLocomotion{a.speed, a.acceleration, a.angularSpeed, a.stoppingDistance, a.autoBraking});
}

}  // namespace eng
