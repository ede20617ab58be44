#include "SceneScreenshotHandler.h"

#include <memory>
#include <string>

#include "IScreenshotRenderer.h"
#include "ScreenshotFiles.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Canvas.h"

void SceneScreenshotHandler::Describe(eng::ScriptType<SceneScreenshotHandler>& t) {
    t.Field("screenshotKey", &SceneScreenshotHandler::screenshotKey);
    t.Field("renderUI", &SceneScreenshotHandler::renderUI);
}

void SceneScreenshotHandler::Start() {
    IScreenshotRenderer* renderer = IScreenshotRenderer::Current();
    // The game's scenes hold the tool, and they also run headless (the battle runner, tests),
    // where there is no screen to capture: it then keeps quiet.
    if (!renderer) return;
    mainCamera = renderer->MainCamera();
    if (!mainCamera) {
        eng::Log::Error("SceneScreenshotHandler on '" + GetGameObject().name + "': the scene has no main camera, no screenshots");
        return;
    }
    // Under the tool, so that it goes wherever the tool goes and lives as long.
    screenshotCameraObject_ = &GetGameObject().GetScene().CreateObject("ScreenshotCamera", &GetGameObject());
    screenshotCamera.CopyFrom(*mainCamera);
    screenshotCamera.targetTexture = nullptr;
    screenshotCameraObject_->SetActive(false);

    const eng::SceneRuntime* runtime = GetRuntime();
    uiCanvas = GetGameObject().GetScene().FindObjectOfType<eng::Canvas>();
    if (!uiCanvas && runtime) uiCanvas = runtime->ActiveScene().FindObjectOfType<eng::Canvas>();
    if (!uiCanvas && runtime) uiCanvas = runtime->PersistentScene().FindObjectOfType<eng::Canvas>();
    if (!InterfaceOverlaysScreen()) eng::Log::Error("UI Canvas не найден или не настроен на 'Screen Space - Overlay'.");
}

bool SceneScreenshotHandler::InterfaceOverlaysScreen() const {
    if (!uiCanvas) return false;
    // The canvas may have gone with its scene since start; only a live one is looked at.
    bool alive = false;
    auto look = [&](const eng::Scene& scene) {
        for (const eng::Canvas* c : scene.FindObjectsOfType<eng::Canvas>(true)) alive = alive || c == uiCanvas;
    };
    look(GetGameObject().GetScene());
    if (const eng::SceneRuntime* runtime = GetRuntime()) {
        look(runtime->ActiveScene());
        look(runtime->PersistentScene());
    }
    return alive && uiCanvas->renderMode == eng::RenderMode::ScreenSpaceOverlay;
}

void SceneScreenshotHandler::Update() {
    if (!mainCamera) return;
    if (eng::Input::Default().GetKeyDown(screenshotKey)) StartCoroutine(Capture());
}

void SceneScreenshotHandler::BlendScreenOver(eng::Image& capture, const eng::Image& screen) {
    for (int y = 0; y < capture.Height(); ++y)
        for (int x = 0; x < capture.Width(); ++x) {
            const eng::float4 s = capture.GetPixel(x, y);
            const eng::float4 u = screen.GetPixel(x, y);
            const float t = eng::math::clamp(u.a, 0.0f, 1.0f);
            capture.SetPixel(x, y, s + (u - s) * t);
        }
}

eng::Routine SceneScreenshotHandler::Capture() {
    IScreenshotRenderer* renderer = IScreenshotRenderer::Current();
    // The drawing owns the main camera; ask it again rather than trust the one seen at start.
    mainCamera = renderer ? renderer->MainCamera() : nullptr;
    if (!mainCamera) co_return;
    eng::GraphicsDevice& device = renderer->Device();
    const int width = device.ScreenWidth();
    const int height = device.ScreenHeight();

    eng::Transform& pose = screenshotCameraObject_->GetTransform();
    pose.SetPositionAndRotation(mainCamera->position, mainCamera->rotation);
    screenshotCamera.position = pose.GetPosition();
    screenshotCamera.rotation = pose.GetRotation();
    screenshotCameraObject_->SetActive(true);

    std::string error;
    std::unique_ptr<eng::RenderTarget> target = eng::RenderTarget::Create(width, height, error);
    if (!target) {
        screenshotCameraObject_->SetActive(false);
        eng::Log::Error("Screenshot not taken: " + error);
        co_return;
    }
    screenshotCamera.targetTexture = target.get();
    renderer->Render(screenshotCamera);
    eng::Image capture(width, height);
    device.ReadPixels(target.get(), 0, 0, width, height, capture, 0, 0);
    screenshotCameraObject_->SetActive(false);
    screenshotCamera.targetTexture = nullptr;

    if (renderUI && InterfaceOverlaysScreen()) {
        co_await eng::EndOfFrame{};
        // The renderer may be gone by the end of the frame; then the capture goes without it.
        if (IScreenshotRenderer* now = IScreenshotRenderer::Current()) {
            eng::Image screen(width, height);
            now->Device().ReadPixels(nullptr, 0, 0, width, height, screen, 0, 0);
            BlendScreenOver(capture, screen);
        }
    }
    target.reset();

    const std::string path = ScreenshotFiles::Folder() + "Screenshot_" + localTime().Format() + ".png";
    if (ScreenshotFiles::Write(path, capture)) eng::Log::Info("Screenshot saved to: " + path);
}
