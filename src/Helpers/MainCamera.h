#pragma once
#include "Helpers/IMainCamera.h"
#include "engine/render/Camera.h"
#include "engine/scene/ScriptType.h"

// The scene's main camera as a script on the camera object: its lens and the pixel size of the
// screen it shows; the pose is the object's, taken whenever the camera is asked.
class MainCamera : public eng::Script, public IMainCamera {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int32_t pixelWidth = 1280;
    int32_t pixelHeight = 720;
    // What shows where nothing is drawn; an icon studio clears to a transparent background.
    eng::float3 backgroundColor{0.19f, 0.30f, 0.47f};
    float backgroundAlpha = 1.0f;

    // The renderer's camera at this object's current pose.
    eng::Camera GetCamera() const;

    eng::Ray ScreenPointToRay(eng::float2 pixel) const override { return GetCamera().ScreenPointToRay(pixel); }
    eng::float3 WorldToScreenPoint(eng::float3 world) const override { return GetCamera().WorldToScreenPoint(world); }

    void OnEnable() override { Register(this); }
    void OnDisable() override { Unregister(this); }
    void OnDestroy() override { Unregister(this); }

    static void Describe(eng::ScriptType<MainCamera>& t) {
        t.Field("fieldOfView", &MainCamera::fieldOfView);
        t.Field("nearClipPlane", &MainCamera::nearClipPlane);
        t.Field("farClipPlane", &MainCamera::farClipPlane);
        t.Field("pixelWidth", &MainCamera::pixelWidth);
        t.Field("pixelHeight", &MainCamera::pixelHeight);
        t.Field("backgroundColor", &MainCamera::backgroundColor);
        t.Field("backgroundAlpha", &MainCamera::backgroundAlpha);
    }
};
