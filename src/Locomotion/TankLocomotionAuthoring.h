#pragma once
#include "engine/scene/ScriptType.h"

// Tank driving figures on a tank's template object, beside its navigation agent authoring.
class TankLocomotionAuthoring : public eng::Script {
public:
    float Speed = 3.5f;
    float Acceleration = 8.0f;
    float AngularSpeed = 120.0f;
    float StoppingDistance = 0.0f;
    bool AutoBreaking = true;

    static void Describe(eng::ScriptType<TankLocomotionAuthoring>& t) {
        using A = TankLocomotionAuthoring;
        t.Field("Speed", &A::Speed);
        t.Field("Acceleration", &A::Acceleration);
        t.Field("AngularSpeed", &A::AngularSpeed);
        t.Field("StoppingDistance", &A::StoppingDistance);
        t.Field("AutoBreaking", &A::AutoBreaking);
    }
};
