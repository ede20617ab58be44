#pragma once
#include "engine/scene/ScriptType.h"

// The global time scale: set at the scene's start when asked to, or on demand. It carries over
// scene changes, so a scene that needs a given scale sets it at its start.
class TimeScaleSetter : public eng::Script {
public:
    bool SetTimescaleAtTheStart = false;
    float defaultTimeScale = 0.0f;

    void Start() override;
    void SetTimeScale(float timeScale);

    static void Describe(eng::ScriptType<TimeScaleSetter>& t) {
        t.Field("SetTimescaleAtTheStart", &TimeScaleSetter::SetTimescaleAtTheStart);
        t.Field("defaultTimeScale", &TimeScaleSetter::defaultTimeScale);
    }
};
