/*
 * Gives the developer tools a camera copied from the scene's main camera and draws the game
 * through whichever camera they pass. The object makes itself current when constructed.
 */
#include "GameScreenshotRenderer.h"

#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "Preview/ModelLodGroup.h"
#include "Rendering/BattleRenderer.h"
#include "engine/scene/GameObject.h"

GameScreenshotRenderer::GameScreenshotRenderer(BattleRenderer& renderer, eng::ShapeRenderer& shapes,
                                               eng::GraphicsDevice& device, std::function<double()> time)
    : renderer_(renderer), shapes_(shapes), device_(device), time_(std::move(time)) {
    SetCurrent(this);
}

GameScreenshotRenderer::~GameScreenshotRenderer() {
    // Another renderer may have become current since; only this one's own registration is cleared.
    if (Current() == this) SetCurrent(nullptr);
}

eng::Camera* GameScreenshotRenderer::MainCamera() {
    auto* main = dynamic_cast<::MainCamera*>(IMainCamera::Main());
    if (!main) {
        source_ = nullptr;
        return nullptr;
    }
    eng::RenderTarget* target = nullptr;
    // Edits are carried back only to the script the copy came from; after a change of camera they
    // are dropped, and the target starts as null.
    if (main == source_) {
        target = camera_.targetTexture;
        // Compared with the value handed out, not the script's: if 60 was handed out and left
        // alone while the scene set 50, the 50 stays.
        if (camera_.fieldOfView != handedOut_.fieldOfView) main->fieldOfView = camera_.fieldOfView;
        if (camera_.nearClipPlane != handedOut_.nearClipPlane) main->nearClipPlane = camera_.nearClipPlane;
        if (camera_.farClipPlane != handedOut_.farClipPlane) main->farClipPlane = camera_.farClipPlane;
    }
    source_ = main;
    camera_ = main->GetCamera();
    // The fresh copy replaced the tools' target, so it is put back before the copy is recorded as
    // handed out.
    camera_.targetTexture = target;
    handedOut_ = camera_;
    return &camera_;
}

void GameScreenshotRenderer::Render(const eng::Camera& camera) { renderer_.Draw(shapes_, camera, time_()); }

eng::LodGroup* GameScreenshotRenderer::LodGroupOf(const eng::GameObject& object) {
    ModelLodGroup* group = object.GetScript<ModelLodGroup>();
    return group ? &group->Group() : nullptr;
}
