/*
 * Makes the navigation agent known to the script and baker registries, tying content names to
 * fields, enum values and the authoring type.
 */
#include "engine/navigation/AgentAuthoring.h"

#include "engine/navigation/AgentBaker.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

void AgentAuthoring::Describe(ScriptType<AgentAuthoring>& t) {
    // A member added to the struct is described only once it has a line here.
    t.Field("speed", &AgentAuthoring::speed);
    t.Field("acceleration", &AgentAuthoring::acceleration);
    t.Field("angularSpeed", &AgentAuthoring::angularSpeed);
    t.Field("stoppingDistance", &AgentAuthoring::stoppingDistance);
    t.Field("autoBraking", &AgentAuthoring::autoBraking);
    t.Field("radius", &AgentAuthoring::radius);
    t.Field("height", &AgentAuthoring::height);
    t.Field("shapeType", &AgentAuthoring::shapeType);
}

void RegisterNavigationScripts(ScriptRegistry& registry) {
    registry.Enums().Register<AgentShapeType>(
        "AgentShapeType", {{"Circle", AgentShapeType::Circle}, {"Cylinder", AgentShapeType::Cylinder}});
    // This name differs from the C++ type and also appears in AgentBaker's warnings, so keep them
    // in step.
    registry.Register<AgentAuthoring>("NavigationAgent");
}

void RegisterNavigationBakers(BakerRegistry& registry) { registry.Register<AgentBaker>(); }

}  // namespace eng
