#pragma once
#include "Helpers/MainCamera.h"
#include "Preview/LiveScriptRef.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/core/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ScriptType.h"

// Stands the selected unit's model on the stage point and keeps the preview camera's rig
// turning about its own up axis, model or not. A model with a level-of-detail group on its root
// widens the camera's view in proportion to the group's size.
class PreviewModelShower : public eng::Script {
public:
    eng::GameObject* unitCameraRig = nullptr;
    MainCamera* unitCamera = nullptr;
    float cameraRotationSpeed = 0.0f;  // degrees per second of scaled time
    float unitSizeFovCoeff = 0.0f;     // field of view per unit of model size
    eng::GameObject* unitSpawnPos = nullptr;

    // The model instance shown; none at start.
    LiveScriptRef<UnitPreviewer> currentPreviewer;
    float defaultFov = 0.0f;  // degrees, the camera's own at start

    void Start() override;

    // Replaces the shown model with a copy of `unit`'s object.
    void SelectUnit(UnitPreviewer* unit);

    static void Describe(eng::ScriptType<PreviewModelShower>& t) {
        t.Field("unitCameraRig", &PreviewModelShower::unitCameraRig);
        t.Field("unitCamera", &PreviewModelShower::unitCamera);
        t.Field("cameraRotationSpeed", &PreviewModelShower::cameraRotationSpeed);
        t.Field("unitSizeFovCoeff", &PreviewModelShower::unitSizeFovCoeff);
        t.Field("unitSpawnPos", &PreviewModelShower::unitSpawnPos);
    }

private:
    eng::Routine CameraRoutine();
};
