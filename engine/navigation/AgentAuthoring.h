#pragma once
#include "engine/navigation/AgentShape.h"
#include "engine/scene/ScriptType.h"

namespace eng {

class ScriptRegistry;
class BakerRegistry;

// A navigation agent on a template object: its shape and how the default locomotion drives it.
// Content names it "NavigationAgent".
struct AgentAuthoring : Script {
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;  // degrees per second
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    AgentShapeType shapeType = AgentShapeType::Cylinder;

    static void Describe(ScriptType<AgentAuthoring>& t);
};

// The navigation scripts content may name, and the enum they use ("AgentShapeType").
void RegisterNavigationScripts(ScriptRegistry& registry);
void RegisterNavigationBakers(BakerRegistry& registry);

}  // namespace eng
