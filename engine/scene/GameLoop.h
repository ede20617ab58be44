#pragma once
// One frame of the game, in this order:
//   1. the clock: TimeState::BeginFrame with the frame's real duration (the caller measures it, or
//      passes a fixed 1/60 s in headless runs; nothing here reads a wall clock);
//   2. input: Input::BeginFrame, then the input source's Pump;
//   3. start callbacks of scripts that have not started, the afterStarts slot, then every
//      script's Update;
//   4. routines: next-frame, timed and async waits;
//   5. the entity world's update with the scaled frame time (fixed steps, the game's systems,
//      the transform update);
//   6. every script's LateUpdate;
//   7. rendering (the render slot);
//   8. routines waiting for the end of the frame;
//   9. destruction of objects marked during the frame, then scene loading and activation.
#include <functional>

namespace eng {

class Input;
class InputSource;
class SceneRuntime;
class World;

class GameLoop {
public:
    // `world` null: World::DefaultGameObjectInjectionWorld, looked up each frame (none: skipped).
    // `input` null: Input::Default().
    explicit GameLoop(SceneRuntime& runtime, World* world = nullptr, Input* input = nullptr,
                      InputSource* inputSource = nullptr);

    void Frame(double unscaledSeconds);

    void SetInputSource(InputSource* source) { inputSource_ = source; }
    SceneRuntime& Runtime() const { return runtime_; }

    // Filled by the renderer; runs between the late-frame callbacks and the end of the frame.
    std::function<void()> render;
    // Filled by a driver that acts as the frame's scripts do (a scripted run's button calls), so
    // that what it calls has started, even in the first frame of a scene.
    std::function<void()> afterStarts;

private:
    SceneRuntime& runtime_;
    World* world_;
    Input& input_;
    InputSource* inputSource_;
};

}  // namespace eng
