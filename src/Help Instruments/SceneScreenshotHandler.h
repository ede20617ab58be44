#pragma once
#include <functional>

#include "LocalDateTime.h"
#include "engine/core/Routine.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Camera.h"
#include "engine/scene/ScriptType.h"

namespace eng {
class Canvas;
class GameObject;
class Image;
}  // namespace eng

// Captures the scene from the main camera's viewpoint when `screenshotKey` goes down, with the
// overlay interface blended over it at the end of that frame when `renderUI` is set, into
// "Screenshot_<local time>.png" under the screenshots folder.
class SceneScreenshotHandler : public eng::Script {
public:
    eng::KeyCode screenshotKey = eng::KeyCode::P;
    bool renderUI = true;
    eng::Camera* mainCamera = nullptr;  // taken at start
    // A copy of the main camera's settings taken at start; it renders only for captures.
    eng::Camera screenshotCamera;
    eng::Canvas* uiCanvas = nullptr;  // found at start
    // The wall clock that names the files; tests set a fixed one.
    std::function<LocalDateTime()> localTime = &LocalDateTime::Now;

    void Start() override;
    void Update() override;

    // Blends the finished screen over a camera capture of the same size, pixel by pixel: the
    // capture moves towards the screen's colour by the screen's alpha (clamped to [0, 1]), in
    // red, green, blue and alpha alike.
    static void BlendScreenOver(eng::Image& capture, const eng::Image& screen);

    static void Describe(eng::ScriptType<SceneScreenshotHandler>& t);

private:
    eng::Routine Capture();
    // Whether the interface of `uiCanvas` lies over the scene on the finished screen: the canvas
    // still exists and draws in screen-space overlay.
    bool InterfaceOverlaysScreen() const;
    eng::GameObject* screenshotCameraObject_ = nullptr;  // carries the capture camera's pose
};
