/*
 * Turns mouse, keyboard and touch input into a target position, rotation and zoom, and eases the
 * rig and its camera towards them. Start seeds the targets from the current pose. From then on
 * LateUpdate runs the mouse, the keys, the easing and the touch gestures in that order. The input
 * handlers change only the targets and their own gesture state; ImplementMovement applies the
 * follow object and the limits, and it alone moves the rig and the camera.
 */
#include "Camera/CameraController.h"

#include <cmath>
#include <string>

#include "Helpers/Helpers.h"
#include "Helpers/MainCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Transform.h"

namespace {

constexpr int LeftButton = 0;
constexpr int MiddleButton = 2;
// Pixels of horizontal mouse travel per degree of yaw while the middle button is held.
constexpr float PixelsPerDegree = 5.0f;
// Below this change of finger distance (pixels) a two-finger frame is no pinch.
constexpr float PinchThreshold = 0.05f;
// Below this twist (degrees) a two-finger frame does not turn the rig.
constexpr float TwistThreshold = 0.5f;

// A vector no longer than 0.00001 gives zero, which avoids dividing by a length at or near zero.
eng::float3 UnitOrZero(eng::float3 v) {
    const float length = eng::math::length(v);
    return length > 0.00001f ? v / length : eng::float3(0.0f);
}

float Clamp01(float t) { return eng::math::clamp(t, 0.0f, 1.0f); }

// Signed angle in degrees from a to b; positive counter-clockwise (screen y points up).
float SignedAngle(eng::float2 a, eng::float2 b) {
    const float denominator = std::sqrt(eng::math::lengthsq(a) * eng::math::lengthsq(b));
    // A vector of no length has no direction, so the angle counts as 0.
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    const float cosine = eng::math::clamp(eng::math::dot(a, b) / denominator, -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 57.29578f;
    // The sign is that of the 2D cross product: a = (1, 0) and b = (0, 1) give 1, hence +90
    // degrees.
    return a.x * b.y - a.y * b.x >= 0.0f ? angle : -angle;
}

}  // namespace

void CameraController::Describe(eng::ScriptType<CameraController>& t) {
    t.Field("mainCamera", &CameraController::mainCamera);
    t.Field("normalMovementSpeed", &CameraController::normalMovementSpeed);
    t.Field("fastMovementSpeed", &CameraController::fastMovementSpeed);
    t.Field("movementTime", &CameraController::movementTime);
    t.Field("rotationAmount", &CameraController::rotationAmount);
    t.Field("mobileRotationAmount", &CameraController::mobileRotationAmount);
    t.Field("zoomAmount", &CameraController::zoomAmount);
    t.Field("minZoom", &CameraController::minZoom);
    t.Field("maxZoom", &CameraController::maxZoom);
    t.Field("worldCenter", &CameraController::worldCenter);
    t.Field("maxDistanceFromCenter", &CameraController::maxDistanceFromCenter);
}

void CameraController::SetFollowObj(eng::Transform* followed) { follow = followed; }

void CameraController::Start() {
    // A rig without its camera or centre still runs what it can; say what the scene lacks.
    if (!mainCamera || !worldCenter)
        eng::Log::Error("CameraController on '" + GetGameObject().name + "': " +
                        (!mainCamera ? "mainCamera" : "worldCenter") + " is not set");
    newPos = GetTransform().GetPosition();
    newRotation = GetTransform().GetRotation();
    // The height alone gives the zoom, because ImplementMovement steers the camera to (0, newZoom,
    // -newZoom).
    newZoom = mainCamera ? mainCamera->GetTransform().localPosition.y : 0.0f;
}

void CameraController::LateUpdate() {
    HandleMouseInputs();
    HandleMovementInputs();
    ImplementMovement();
    // After the easing: touch gestures take effect from the next frame.
    HandleMobileInput();
}

float CameraController::FrameTime() const {
    const eng::SceneRuntime* runtime = GetRuntime();
    return runtime ? runtime->Time().deltaTime() : eng::Time::deltaTime();
}

bool CameraController::GroundPointUnder(eng::float2 pixel, eng::float3& point) const {
    if (!mainCamera) return false;
    const eng::Ray ray = mainCamera->ScreenPointToRay(pixel);
    if (ray.direction.y == 0.0f) return false;
    // Solves origin.y + distance * direction.y = 0: an origin 10 units up and a direction y of
    // -0.5 give a distance of 20.
    const float distance = -ray.origin.y / ray.direction.y;
    // A distance of zero or less puts the plane at or behind the ray's origin. The negated test
    // turns away NaN as well.
    if (!(distance > 0.0f)) return false;
    point = ray.GetPoint(distance);
    return true;
}

void CameraController::TurnTarget(float degrees) {
    newRotation = newRotation * eng::math::rotateY(eng::math::radians(degrees));
}

void CameraController::HandleMouseInputs() {
    const eng::Input& input = eng::Input::Default();
    // The wheel zooms over the interface too.
    const float scroll = input.mouseScrollDelta().y;
    if (scroll != 0.0f) newZoom += scroll * zoomAmount;

    if (Helpers::IsOverUI()) return;

    const eng::float2 mouse = input.mousePosition();
    eng::float3 ground;
    if (input.GetMouseButtonDown(LeftButton) && GroundPointUnder(mouse, ground)) dragStartPos = ground;
    if (input.GetMouseButton(LeftButton) && GroundPointUnder(mouse, ground)) {
        // With the ground grabbed at x = 5 and the pointer now over x = 3, the target lies 2 units
        // in +x from where the rig stands.
        dragCurrentPos = ground;
        // Keeps the grabbed ground point under the pointer; a press alone stops any glide.
        newPos = GetTransform().GetPosition() + dragStartPos - dragCurrentPos;
    }

    if (input.GetMouseButtonDown(MiddleButton)) rotateStartPos = eng::float3(mouse, 0.0f);
    if (input.GetMouseButton(MiddleButton)) {
        rotateCurrentPos = eng::float3(mouse, 0.0f);
        const eng::float3 difference = rotateStartPos - rotateCurrentPos;
        // Moving the start along each frame makes a turn cover only that frame's travel: 10 pixels
        // to the right give difference.x = -10 and a turn of +2 degrees.
        rotateStartPos = rotateCurrentPos;
        TurnTarget(-difference.x / PixelsPerDegree);
    }
}

void CameraController::HandleMovementInputs() {
    using eng::KeyCode;
    const eng::Input& input = eng::Input::Default();
    // HandleMobileInput scales its one-finger pan by this value too, later in the same frame.
    movementSpeed = input.GetKey(KeyCode::LeftShift) ? fastMovementSpeed : normalMovementSpeed;

    // Per frame, not per second, and along the rig's current axes rather than the target's.
    const eng::float3 forward = GetTransform().Forward();
    const eng::float3 right = GetTransform().Right();
    if (input.GetKey(KeyCode::W) || input.GetKey(KeyCode::UpArrow)) newPos += forward * movementSpeed;
    if (input.GetKey(KeyCode::S) || input.GetKey(KeyCode::DownArrow)) newPos -= forward * movementSpeed;
    if (input.GetKey(KeyCode::D) || input.GetKey(KeyCode::RightArrow)) newPos += right * movementSpeed;
    if (input.GetKey(KeyCode::A) || input.GetKey(KeyCode::LeftArrow)) newPos -= right * movementSpeed;
    if (input.GetKey(KeyCode::Q)) TurnTarget(rotationAmount);
    if (input.GetKey(KeyCode::E)) TurnTarget(-rotationAmount);
    if (input.GetKey(KeyCode::R)) newZoom += zoomAmount;
    if (input.GetKey(KeyCode::F)) newZoom -= zoomAmount;
}

void CameraController::ImplementMovement() {
    eng::Transform& rig = GetTransform();
    // Overrides whatever the mouse and keys did to the position target this frame; rotation and
    // zoom stay under the player's control.
    if (follow) newPos = follow->GetPosition();

    if (worldCenter) {
        const eng::float3 centre = worldCenter->GetTransform().GetPosition();
        // The target itself is pulled back, so input held at the edge does not pile up. With a
        // limit of 100, a target 130 units away ends up 100 away in the same direction.
        if (eng::math::distance(newPos, centre) > maxDistanceFromCenter)
            newPos = centre + UnitOrZero(newPos - centre) * maxDistanceFromCenter;
    }

    const float dt = FrameTime();
    // The share of the remaining way covered this frame. A rate of 5 and a frame of 0.1 s cover
    // half of it; at 0.3 s the product is 1.5, and the clamp makes the rig land on the target
    // instead of overshooting.
    const float t = Clamp01(movementTime * dt);
    const eng::float3 position = rig.GetPosition();
    rig.SetPosition(position + (newPos - position) * t);
    rig.SetRotation(eng::math::nlerp(rig.GetRotation(), newRotation, Clamp01(dt * movementTime)));

    // Limiting the stored target, not just the camera, means that scrolling past an end leaves no
    // excess to scroll back.
    if (newZoom < minZoom)
        newZoom = minZoom;
    else if (newZoom > maxZoom)
        newZoom = maxZoom;

    if (mainCamera) {
        eng::float3& local = mainCamera->GetTransform().localPosition;
        // Height and setback are equal, so the zoom runs along a 45 degree line: a newZoom of 20
        // leads to (0, 20, -20).
        local = local + (eng::float3(0.0f, newZoom, -newZoom) - local) * Clamp01(movementTime * dt);
    }
}

void CameraController::HandleMobileInput() {
    if (Helpers::IsOverUI()) return;
    const eng::Input& input = eng::Input::Default();
    const float dt = FrameTime();

    // Flags left by a two-finger gesture hold off the pan until the check below clears them, so
    // lifting one finger does not pan at once.
    if (input.touchCount() == 1 && !isZooming && !isRotating) {
        const eng::Touch touch = input.GetTouch(0);
        if (touch.phase == eng::TouchPhase::Moved) {
            // Along the world axes, whatever way the rig faces.
            newPos.x += touch.deltaPosition.x * movementSpeed * dt;
            newPos.z += touch.deltaPosition.y * movementSpeed * dt;
        }
    }

    if (input.touchCount() != 2) {
        isZooming = false;
        isRotating = false;
        return;
    }

    const eng::Touch first = input.GetTouch(0);
    const eng::Touch second = input.GetTouch(1);
    const eng::float2 previousFirst = first.position - first.deltaPosition;
    const eng::float2 previousSecond = second.position - second.deltaPosition;
    // Previous finger distance minus the present one: going from 100 to 110 pixels apart gives d =
    // -10, which raises newZoom by 10 * zoomAmount * dt.
    const float d = eng::math::length(previousFirst - previousSecond) - eng::math::length(first.position - second.position);
    isZooming = std::fabs(d) > PinchThreshold;
    if (isZooming) newZoom -= d * zoomAmount * dt;  // fingers apart raise the zoom

    if (first.phase != eng::TouchPhase::Moved && second.phase != eng::TouchPhase::Moved) return;

    const float angle = SignedAngle(previousFirst - previousSecond, first.position - second.position);
    if (std::fabs(angle) > TwistThreshold) {
        // Stays set while two fingers remain down, unlike isZooming, which is decided anew in each
        // two-finger frame.
        isRotating = true;
        // Not scaled by dt, because the angle is already the twist of this one frame.
        TurnTarget(angle * mobileRotationAmount);
    }
}
