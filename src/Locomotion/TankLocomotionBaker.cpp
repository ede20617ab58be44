#include "Locomotion/TankLocomotionBaker.h"

#include "Locomotion/TankLocomotion.h"
#include "engine/navigation/AgentAuthoring.h"
#include "engine/navigation/AgentCustomLocomotionTag.h"

void TankLocomotionBaker::Bake(const TankLocomotionAuthoring& authoring) {
    const eng::GameObject& object = GetGameObject();
    if (!object.GetScript<eng::AgentAuthoring>())
        Warn("TankLocomotionAuthoring needs a NavigationAgent on the same object; the tank will not drive");
    auto all = object.GetScripts<TankLocomotionAuthoring>();
    if (all.size() > 1 && all.front() == &authoring)
        Warn("more than one TankLocomotionAuthoring on one object; the last one is used");

    eng::Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
    // Copied as they stand: AngularSpeed is a rate, not an angle to convert.
    AddComponent(e, TankLocomotion{authoring.Speed, authoring.Acceleration, authoring.AngularSpeed,
                                   authoring.StoppingDistance, authoring.AutoBreaking});
    // The tank systems steer and drive this agent instead of the navigation defaults.
    AddComponent(e, eng::AgentCustomLocomotionTag{});
}
