/*
 * Takes one icon per listed model by switching the models on in turn in front of the main camera.
 * Start checks that there is something to draw with, notes the camera's field of view and starts
 * the coroutine. That hides every model, then for each one shows it, sets the zoom, waits for the
 * end of the frame and has TakeIcon render, read back and write the picture. The renderer is
 * fetched again after each wait and not kept in a field.
 */
#include "PrefabScreenshot.h"

#include <memory>
#include <string>

#include "IScreenshotRenderer.h"
#include "ScreenshotFiles.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Image.h"
#include "engine/render/LodGroup.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/GameObject.h"

void PrefabScreenshot::Describe(eng::ScriptType<PrefabScreenshot>& t) {
    t.Field("units", &PrefabScreenshot::units);
    t.Field("imageWidth", &PrefabScreenshot::imageWidth);
    t.Field("imageHeight", &PrefabScreenshot::imageHeight);
    t.Field("fieldOfViewZoomCoef", &PrefabScreenshot::fieldOfViewZoomCoef);
}

void PrefabScreenshot::Start() {
    IScreenshotRenderer* renderer = IScreenshotRenderer::Current();
    const eng::Camera* camera = renderer ? renderer->MainCamera() : nullptr;
    if (!camera) {
        eng::Log::Error(std::string("PrefabScreenshot on '") + GetGameObject().name + "': " +
                        (renderer ? "the scene has no main camera" : "nothing draws the scene") + ", no icons taken");
        return;
    }
    // Must be read before the coroutine starts, since the loop there overwrites the camera's field
    // of view.
    defaultFov = camera->fieldOfView;
    StartCoroutine(TakeScreenshots());
}

void PrefabScreenshot::ForceMostDetailed(IScreenshotRenderer& renderer, const eng::GameObject& object) {
    if (eng::LodGroup* group = renderer.LodGroupOf(object)) group->ForceLOD(0);
    for (const auto& child : object.Children()) ForceMostDetailed(renderer, *child);
}

eng::Routine PrefabScreenshot::TakeScreenshots() {
    IScreenshotRenderer* renderer = IScreenshotRenderer::Current();
    if (!units.empty()) {
        ForceMostDetailed(*renderer, GetGameObject());
        for (eng::GameObject* model : units) {
            if (!model) continue;
            // A listed model need not lie under the tool's own object, so its group is pinned here
            // as well.
            if (eng::LodGroup* group = renderer->LodGroupOf(*model)) group->ForceLOD(0);
            // All are hidden before the first icon, or later models would show up in the earlier
            // pictures.
            model->SetActive(false);
        }
    }

    // By index: the list is read afresh after every wait.
    for (size_t i = 0; i < units.size(); ++i) {
        eng::GameObject* model = units[i];
        // The drawing may have been replaced while we waited.
        renderer = IScreenshotRenderer::Current();
        eng::Camera* camera = renderer ? renderer->MainCamera() : nullptr;
        // A null entry, or a turn with no main camera, is passed over without waiting a frame.
        if (!model || !camera) continue;
        model->SetActive(true);
        const eng::LodGroup* group = renderer->LodGroupOf(*model);
        // Worked from defaultFov and not the camera's present value, so one model's zoom does not
        // carry into the next: with a default of 60, size 3 and coefficient 0.25 it is 60 * 3 *
        // 0.25 = 45.
        camera->fieldOfView = group ? defaultFov * group->size * fieldOfViewZoomCoef : defaultFov;
        co_await eng::EndOfFrame{};

        renderer = IScreenshotRenderer::Current();
        if (renderer && renderer->MainCamera()) TakeIcon(*renderer, *model);
        model->SetActive(false);
    }
    eng::Log::Info("Screenshots taken!");
}

void PrefabScreenshot::TakeIcon(IScreenshotRenderer& renderer, const eng::GameObject& model) const {
    eng::Camera& camera = *renderer.MainCamera();
    std::string error;
    std::unique_ptr<eng::RenderTarget> target = eng::RenderTarget::Create(imageWidth, imageHeight, error);
    if (!target) {
        eng::Log::Error("Icon of '" + model.name + "' not taken: " + error);
        return;
    }
    camera.targetTexture = target.get();
    eng::Image image(imageWidth, imageHeight);
    renderer.Render(camera);
    renderer.Device().ReadPixels(target.get(), 0, 0, imageWidth, imageHeight, image, 0, 0);
    // Models that share a name share a file, so the later icon replaces the earlier.
    ScreenshotFiles::Write(ScreenshotFiles::Folder() + model.name + ".png", image);
    // The target is destroyed when this method returns, so the camera must let go of it first.
    camera.targetTexture = nullptr;
}
