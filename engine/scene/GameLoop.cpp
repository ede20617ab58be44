/*
 * Drives a frame by calling the clock, input, scene runtime, entity world and two optional hooks
 * in a fixed order. It owns none of these objects, so they must outlive the loop.
 */
#include "engine/scene/GameLoop.h"

#include "engine/ecs/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/scene/SceneRuntime.h"

namespace eng {

GameLoop::GameLoop(SceneRuntime& runtime, World* world, Input* input, InputSource* inputSource)
    : runtime_(runtime), world_(world), input_(input ? *input : Input::Default()), inputSource_(inputSource) {}

void GameLoop::Frame(double unscaledSeconds) {
    TimeState& time = runtime_.Time();
    // Comes first because the world update below reads deltaTime() from this same TimeState.
    time.BeginFrame(unscaledSeconds);

    input_.BeginFrame();
    if (inputSource_) inputSource_->Pump(input_);

    runtime_.RunStarts();
    if (afterStarts) afterStarts();
    runtime_.RunUpdates();
    runtime_.TickRoutines();

    if (World* world = world_ ? world_ : World::DefaultGameObjectInjectionWorld) world->Update(time.deltaTime());

    runtime_.RunLateUpdates();
    if (render) render();
    runtime_.TickEndOfFrameRoutines();
    runtime_.EndFrame();
}

}  // namespace eng
