#pragma once
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

class MainCamera;

// The battle camera rig: glides over the battlefield and turns about its vertical axis, with the
// main camera as its child carrying the zoom in its local position. Input only moves three
// targets (position, rotation, zoom); once per frame, after the world's update, the rig and the
// camera ease towards them. The rig stays within a sphere around `worldCenter`.
class CameraController : public eng::Script {
public:
    // Editor-set; scene data, no defaults worth the name.
    MainCamera* mainCamera = nullptr;  // a child of the rig
    float normalMovementSpeed = 0.0f;  // world units per frame
    float fastMovementSpeed = 0.0f;    // with Left Shift held
    float movementTime = 0.0f;         // easing rate per second
    float rotationAmount = 0.0f;       // degrees per frame of Q / E
    float mobileRotationAmount = 0.0f; // degrees of yaw per degree of two-finger twist
    float zoomAmount = 0.0f;
    float minZoom = 0.0f;
    float maxZoom = 0.0f;
    eng::GameObject* worldCenter = nullptr;
    float maxDistanceFromCenter = 0.0f;

    // Run time.
    float movementSpeed = 0.0f;
    eng::float3 newPos{0.0f};
    eng::quaternion newRotation = eng::math::identity();
    float newZoom = 0.0f;
    eng::float3 dragStartPos{0.0f};
    eng::float3 dragCurrentPos{0.0f};
    eng::float3 rotateStartPos{0.0f};
    eng::float3 rotateCurrentPos{0.0f};
    eng::Transform* follow = nullptr;
    bool isZooming = false;
    bool isRotating = false;

    // Makes the rig's target the position of `follow` every frame (null: stop following).
    void SetFollowObj(eng::Transform* follow);

    void Start() override;
    void LateUpdate() override;

    static void Describe(eng::ScriptType<CameraController>& t);

private:
    void HandleMouseInputs();
    void HandleMovementInputs();
    void ImplementMovement();
    void HandleMobileInput();

    // The point of the ground plane (y = 0) the camera sees through a pixel, if any.
    bool GroundPointUnder(eng::float2 pixel, eng::float3& point) const;
    // Yaw about the rig's own vertical axis; positive turns forward towards right.
    void TurnTarget(float degrees);
    float FrameTime() const;
};
