#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Camera.h"

// The camera that taps are cast through, as placement sees it. Whatever script owns the scene's
// main camera registers itself here while it is enabled; the first one registered answers.
class IMainCamera {
public:
    virtual ~IMainCamera() = default;
    // From the near plane through a pixel; (0, 0) is the bottom-left corner, like the pointer.
    virtual eng::Ray ScreenPointToRay(eng::float2 pixel) const = 0;
    // The pixel a world point shows at in x, y (same origin) and its depth along the camera's
    // forward axis in z; behind the camera when z <= 0.
    virtual eng::float3 WorldToScreenPoint(eng::float3 world) const = 0;

    // Null while no main camera is enabled.
    static IMainCamera* Main();
    static void Register(IMainCamera* camera);
    static void Unregister(IMainCamera* camera);

private:
    static std::vector<IMainCamera*>& Registered();
};
