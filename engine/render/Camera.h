#pragma once
#include "engine/math/Math.h"

namespace eng {

class RenderTarget;

// A ray in world space; `direction` has unit length.
struct Ray {
    float3 origin{0.0f};
    float3 direction{0.0f, 0.0f, 1.0f};
    float3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { SolidColour, DepthOnly, Nothing };

// A camera as plain data: world pose, lens and the pixel size of what it renders into. Whoever
// owns it (the scene, a tool) writes the pose each frame; the renderer only reads it.
// Left-handed, y up, looking along its local +z.
struct Camera {
    float3 position{0.0f};
    quaternion rotation = math::identity();
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Pixel size of the screen this camera shows; ignored while `targetTexture` is set, whose
    // own size counts then.
    int pixelWidth = 1280;
    int pixelHeight = 720;
    RenderTarget* targetTexture = nullptr;  // not owned; null renders to the screen
    CameraClearFlags clearFlags = CameraClearFlags::SolidColour;
    float4 backgroundColour{0.19f, 0.30f, 0.47f, 1.0f};

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    float4x4 ViewMatrix() const;
    // Left-handed perspective with GL's clip depth range [-1, 1].
    float4x4 ProjectionMatrix() const;
    float4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // Ray from the near plane through a pixel position; (0, 0) is the bottom-left corner of the
    // target and (PixelWidth, PixelHeight) the top-right, like mouse positions.
    Ray ScreenPointToRay(float2 pixel) const;
    // Pixel position of a world point (same origin as above) in x, y and its depth along the
    // camera's forward axis in z. Points behind the camera (z <= 0) project mirrored; check z.
    float3 WorldToScreenPoint(float3 world) const;

    float3 Forward() const;
    // Takes every setting of `other`, pose and target included.
    void CopyFrom(const Camera& other) { *this = other; }
};

}  // namespace eng
