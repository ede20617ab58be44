/*
 * Swaps the model on the preview stage and adjusts the camera to it, while a coroutine begun in
 * Start turns the rig. Start also records the camera's field of view, which SelectUnit later
 * scales.
 */
#include "Preview/PreviewModelShower.h"

#include "Helpers/MainCamera.h"
#include "Preview/ModelLodGroup.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"

void PreviewModelShower::Start() {
    if (unitCamera) defaultFov = unitCamera->fieldOfView;
    StartCoroutine(CameraRoutine());
}

eng::Routine PreviewModelShower::CameraRoutine() {
    while (true) {
        // The wait comes before the rig check: with no rig, the continue would otherwise loop
        // without ever yielding.
        co_await eng::EndOfFrame{};
        if (!unitCameraRig) continue;
        const float deltaTime = GetRuntime() ? GetRuntime()->Time().deltaTime() : 0.0f;
        unitCameraRig->GetTransform().Rotate({0.0f, cameraRotationSpeed * deltaTime, 0.0f});
    }
}

void PreviewModelShower::SelectUnit(UnitPreviewer* unit) {
    if (!unit) return;
    // A model already marked for destruction reads as null here, so it is not destroyed twice.
    if (UnitPreviewer* shown = currentPreviewer.Get()) Destroy(shown->GetGameObject());

    const eng::float3 position = unitSpawnPos ? unitSpawnPos->GetTransform().GetPosition() : eng::float3(0.0f);
    eng::GameObject& copy = Instantiate(unit->GetGameObject(), position, eng::math::identity());
    currentPreviewer.Reset(copy.GetScript<UnitPreviewer>());

    // Includes groups on child objects, so every part shows its most detailed level.
    for (ModelLodGroup* group : copy.GetScriptsInChildren<ModelLodGroup>(true)) group->ForceLOD(0);

    if (!unitCamera) return;
    if (ModelLodGroup* group = copy.GetScript<ModelLodGroup>()) {
        group->ForceLOD(0);
        // Scaled from the starting value, not the current one, so selections do not compound: 40
        // degrees, size 3 and coefficient 0.5 give 60 each time.
        unitCamera->fieldOfView = defaultFov * group->GetSize() * unitSizeFovCoeff;
    } else {
        unitCamera->fieldOfView = defaultFov;
    }
}
