/*
 * Applies a time scale to the script's runtime, or to the default time state without one.
 */
#include "TimeScaleSetter.h"

#include "engine/core/TimeState.h"
#include "engine/scene/SceneRuntime.h"

void TimeScaleSetter::Start() {
    if (SetTimescaleAtTheStart) SetTimeScale(defaultTimeScale);
}

void TimeScaleSetter::SetTimeScale(float timeScale) {
    eng::SceneRuntime* runtime = GetRuntime();
    (runtime ? runtime->Time() : eng::TimeState::Default()).SetTimeScale(timeScale);
}
