/*
 * Builds a new eng::Camera from the script's fields and the object's pose on every call, so
 * changing the returned copy leaves the script as it was.
 */
#include "Helpers/MainCamera.h"

#include "engine/scene/Transform.h"

eng::Camera MainCamera::GetCamera() const {
    eng::Camera camera;
    camera.position = GetTransform().GetPosition();
    camera.rotation = GetTransform().GetRotation();
    camera.fieldOfView = fieldOfView;
    camera.nearClipPlane = nearClipPlane;
    camera.farClipPlane = farClipPlane;
    camera.pixelWidth = pixelWidth;
    camera.pixelHeight = pixelHeight;
    camera.backgroundColour = eng::float4(backgroundColor, backgroundAlpha);
    return camera;
}
