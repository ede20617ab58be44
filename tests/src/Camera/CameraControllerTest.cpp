/*
 * Drives a camera rig with scripted mouse, key and touch events and checks both where it is
 * heading and where it ends up. Build makes a fresh scene and runs its first frame; Frame then
 * queues one frame of events and steps the game loop. The tests read the targets (newPos,
 * newRotation, newZoom) apart from the transforms that ease towards them. One loop, one clock and
 * the global Input serve all the Builds of a test, so Build comes first and resets the input. The
 * expected numbers follow from the speeds and limits that Build sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Camera/CameraController.h"
#include "Helpers/Helpers.h"
#include "Helpers/MainCamera.h"
#include "engine/core/Log.h"
#include "engine/core/TimeState.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

using eng::float2;
using eng::float3;
using eng::InputEvent;
using eng::KeyCode;
using Events = std::vector<InputEvent>;

namespace {

// Yaw is 0 when facing +z and grows towards +x, so a rig turned 90 degrees faces +x. The result
// wraps at 180 degrees, and the tests keep their headings short of that.
float YawOf(const eng::quaternion& q) {
    const float3 f = eng::math::forward(q);
    return eng::math::degrees(std::atan2(f.x, f.z));
}

// The absolute value is needed because q and -q are the same rotation. Rounding can lift the dot
// product of two unit quaternions just above 1, where acos gives NaN, hence the fmin.
float AngleBetween(const eng::quaternion& a, const eng::quaternion& b) {
    const float d = std::fabs(eng::math::dot(eng::math::normalize(a), eng::math::normalize(b)));
    return eng::math::degrees(2.0f * std::acos(std::fmin(d, 1.0f)));
}

// The tolerance holds for each axis on its own, not for the distance. The checks are non-fatal, so
// one call can report all three axes.
void ExpectNear(float3 actual, float3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// What varies between scenes. The default camera height of 20 is also the zoom the rig starts
// with, which is why the tests count their zoom changes from 20.
struct Pose {
    float3 rigPosition{0, 0, 0};
    float rigYaw = 0;
    float3 cameraLocal{0, 20, -20};
    float3 centre{0, 0, 0};
    bool withCamera = true;
    bool withCentre = true;
    bool panelOverScreen = false;  // an interface picture over the whole screen
};

// A rig at the origin over the ground plane, its camera 20 up and 20 back looking down at 45
// degrees, so the middle of the 1280 x 720 screen shows the origin. 60 frames per second.
class CameraRig : public ::testing::Test {
protected:
    // The clock and the world are declared before the runtime and the loop, which hold pointers to
    // them. Members are destroyed in reverse order, so both outlive their users.
    eng::TimeState time;
    eng::World world{"camera rig test"};
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{nullptr, nullptr, &world, &time}};
    eng::ScriptedInputSource input;
    eng::GameLoop loop{runtime, &world, &eng::Input::Default(), &input};
    // Only lines of level Error are kept, from the construction of the fixture on, so those of the
    // first frame are included.
    std::vector<std::string> errors;
    eng::Log::Sink previousLog;

    // These point into the scene that the runtime owns. The next Build replaces that scene, so a
    // pointer taken before it must not be used afterwards.
    CameraController* rig = nullptr;
    MainCamera* camera = nullptr;
    eng::GameObject* centre = nullptr;

    std::unique_ptr<eng::UiSystem> ui;

    CameraRig() {
        eng::Input::Default() = eng::Input{};
        // The sink captures this fixture, so it has to be taken out again before the fixture dies.
        previousLog = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~CameraRig() override {
        // The scene with its scripts goes first, then the interface system, which was given a
        // pointer to the runtime, and last the log sink, so errors logged during the teardown
        // still have a place to go.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        ui.reset();
        eng::Log::SetSink(previousLog);
        eng::Input::Default() = eng::Input{};
    }

    // Builds the scene and runs its first frame (the rig's start) without input, nothing held.
    void Build(const Pose& pose = {}) {
        // Tests that loop over cases call Build repeatedly; without the reset a key or finger held
        // at the end of one case would still be down in the next.
        eng::Input::Default() = eng::Input{};
        auto scene = std::make_unique<eng::Scene>("Rig");
        eng::GameObject& centreObject = scene->CreateObject("World Center");
        centreObject.GetTransform().localPosition = pose.centre;
        centre = &centreObject;
        eng::GameObject& rigObject = scene->CreateObject("Camera Rig");
        rigObject.GetTransform().localPosition = pose.rigPosition;
        rigObject.GetTransform().localRotation = eng::math::eulerDegrees({0, pose.rigYaw, 0});
        rig = &rigObject.AddScript<CameraController>();
        if (pose.withCamera) {
            // The camera is a child of the rig, so its position and 45 degree tilt are relative to
            // the rig and turn with it.
            eng::GameObject& cameraObject = scene->CreateObject("Main Camera", &rigObject);
            cameraObject.GetTransform().localPosition = pose.cameraLocal;
            cameraObject.GetTransform().localRotation = eng::math::eulerDegrees({45, 0, 0});
            camera = &cameraObject.AddScript<MainCamera>();
        }
        // The fields are filled in before the scene goes live, because the rig's start in the
        // first frame already reads them.
        rig->mainCamera = camera;
        rig->normalMovementSpeed = 1;
        rig->fastMovementSpeed = 3;
        rig->movementTime = 5;
        rig->rotationAmount = 2;
        rig->mobileRotationAmount = 2;
        rig->zoomAmount = 1;
        rig->minZoom = 5;
        rig->maxZoom = 50;
        rig->worldCenter = pose.withCentre ? &centreObject : nullptr;
        rig->maxDistanceFromCenter = 100;
        // A headless interface, with a picture that takes the pointer anywhere on the screen.
        loop.render = nullptr;
        // The render callback reaches through ui, so it is cleared before the interface is
        // dropped.
        ui.reset();
        if (pose.panelOverScreen) {
            eng::GameObject& canvas = scene->CreateObject("Canvas");
            canvas.AddScript<eng::Canvas>();
            eng::GameObject& panel = scene->CreateObject("Panel", &canvas);
            auto& rect = panel.AddScript<eng::RectTransform>();
            // Anchors from 0 to 1 on both axes stretch the panel over its whole parent, so no
            // pointer position on the screen misses it.
            rect.anchorMin = {0, 0};
            rect.anchorMax = {1, 1};
            panel.AddScript<eng::UiImage>();
            ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&runtime, nullptr, nullptr, nullptr, 1280, 720});
            loop.render = [this] { ui->Frame(); };
        }
        runtime.ReplaceScene(std::move(scene));
        // This frame lasts 1/60 second and already eases the camera by one step, so a test that
        // starts the camera off its zoom pose finds it slightly moved.
        Frame();
    }

    // All the events of one call arrive in the same frame. A key, button or finger stays down over
    // later calls until its release is queued, which is how the tests hold something with empty
    // frames.
    void Frame(Events events = {}, double seconds = 1.0 / 60.0) {
        input.QueueFrame(std::move(events));
        loop.Frame(seconds);
    }
    void Frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Frame({}, seconds);
    }

    eng::Transform& RigTransform() const { return rig->GetTransform(); }
    // Where the camera's ray through a pixel meets the ground (the test's own plane cut).
    float3 GroundUnder(float2 pixel) const {
        // Solves origin.y + t * direction.y = 0 for t. From a height of 20 along a ray sinking
        // 0.707 per unit, t is about 28.3. The ray must not run parallel to the ground.
        const eng::Ray ray = camera->ScreenPointToRay(pixel);
        return ray.GetPoint(-ray.origin.y / ray.direction.y);
    }
    // The heading the rig is turning towards, not the one it has now.
    float TargetYaw() const { return YawOf(rig->newRotation); }
};

TEST_F(CameraRig, WithoutInputTheRigStaysAndTheCameraEasesToItsZoomPose) {
    Build({.rigPosition = {3, 0, 4}, .rigYaw = 30, .cameraLocal = {3, 20, -10}});
    // The share of the remaining way covered in one frame is movementTime 5 times 1/60 second, or
    // 1/12. Sideways 3 becomes 2.75 and depth -10 becomes -10.83 on the way to the pose (0, zoom,
    // -zoom).
    const float t = 5.0f / 60.0f;
    ExpectNear(camera->GetTransform().localPosition, {3 - 3 * t, 20, -10 + (-20 + 10) * t}, 1e-4f, "first frame");
    ExpectNear(RigTransform().GetPosition(), {3, 0, 4}, 1e-5f, "rig");
    EXPECT_NEAR(YawOf(RigTransform().GetRotation()), 30, 1e-3f);
    EXPECT_FLOAT_EQ(rig->newZoom, 20);

    // After 300 frames the rest is (11/12) to the power of 300 of the first gap, far below the
    // tolerance.
    Frames(300);
    ExpectNear(camera->GetTransform().localPosition, {0, 20, -20}, 1e-3f, "settled");
    ExpectNear(RigTransform().GetPosition(), {3, 0, 4}, 1e-5f, "rig");
}

// One frame with keys held, on a rig turned 90 degrees: forward is +x and right is -z, so the
// keys follow the rig's own axes. Speeds 1 (3 with Left Shift), 2 degrees, zoom 1 per frame.
TEST_F(CameraRig, KeysMoveTurnAndZoomTheTargetsPerFrame) {
    // The expected changes of the three targets after one frame, with move in world axes.
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        float3 move;
        float yaw;
        float zoom;
    };
    // Two keys add up without being normalized: W and D give (1, 0, -1), which is longer than
    // either step alone. Shift W takes the target from (10, 0, 5) to (13, 0, 5), and Q takes the
    // heading from 90 to 92.
    const std::vector<Case> cases = {
        {"W", {KeyCode::W}, {1, 0, 0}, 0, 0},
        {"Up", {KeyCode::UpArrow}, {1, 0, 0}, 0, 0},
        {"S", {KeyCode::S}, {-1, 0, 0}, 0, 0},
        {"Down", {KeyCode::DownArrow}, {-1, 0, 0}, 0, 0},
        {"D", {KeyCode::D}, {0, 0, -1}, 0, 0},
        {"Right", {KeyCode::RightArrow}, {0, 0, -1}, 0, 0},
        {"A", {KeyCode::A}, {0, 0, 1}, 0, 0},
        {"Left", {KeyCode::LeftArrow}, {0, 0, 1}, 0, 0},
        {"Shift W", {KeyCode::LeftShift, KeyCode::W}, {3, 0, 0}, 0, 0},
        {"W and S cancel", {KeyCode::W, KeyCode::S}, {0, 0, 0}, 0, 0},
        {"W and D", {KeyCode::W, KeyCode::D}, {1, 0, -1}, 0, 0},
        {"Q", {KeyCode::Q}, {0, 0, 0}, 2, 0},
        {"E", {KeyCode::E}, {0, 0, 0}, -2, 0},
        {"R", {KeyCode::R}, {0, 0, 0}, 0, 1},
        {"F", {KeyCode::F}, {0, 0, 0}, 0, -1},
        {"right shift is not fast", {KeyCode::RightShift, KeyCode::W}, {1, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        Build({.rigPosition = {10, 0, 5}, .rigYaw = 90});
        Events down;
        for (KeyCode k : c.keys) down.push_back(InputEvent::KeyDown(k));
        Frame(down);
        // The targets are compared, not the transforms, since the rig has covered only a twelfth
        // of the way by now.
        ExpectNear(rig->newPos, float3(10, 0, 5) + c.move, 1e-5f, c.name);
        EXPECT_NEAR(TargetYaw(), 90 + c.yaw, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(rig->newZoom, 20 + c.zoom) << c.name;
        Events up;
        for (KeyCode k : c.keys) up.push_back(InputEvent::KeyUp(k));
        Frame(up);
    }
}

// Keys move along the rig's present facing, not the one it is still turning towards.
TEST_F(CameraRig, KeysMoveAlongTheRigsCurrentAxesWhileItTurns) {
    Build();
    // Q is down for ten frames, the one of the press included, so the target stands at 20 degrees
    // while the rig lags behind. The frame of the release adds nothing.
    Frame({InputEvent::KeyDown(KeyCode::Q)});
    Frames(9);
    Frame({InputEvent::KeyUp(KeyCode::Q)});
    ASSERT_GT(TargetYaw() - YawOf(RigTransform().GetRotation()), 5.0f);

    // The axes are read before the frame because the keys use the pose the rig has when the frame
    // begins. Easing then turns it further, so axes read afterwards would not match.
    const float3 forward = RigTransform().Forward();
    const float3 right = RigTransform().Right();
    const float3 before = rig->newPos;
    Frame({InputEvent::KeyDown(KeyCode::W), InputEvent::KeyDown(KeyCode::D)});
    ExpectNear(rig->newPos - before, forward + right, 1e-5f, "moved");
}

// Which gestures the interface under the pointer swallows: all but the wheel and the keys.
TEST_F(CameraRig, OverTheInterfaceOnlyTheWheelAndTheKeysChangeTheTargets) {
    // Each inner list holds the events of one frame. Drags and touch gestures need two, since the
    // first only records where they begin.
    struct Gesture {
        const char* name;
        std::vector<Events> frames;
        bool passesOverUI;
    };
    const float2 c{640, 360};
    const std::vector<Gesture> gestures = {
        {"wheel", {{InputEvent::Scroll({0, 1})}}, true},
        {"keys", {{InputEvent::KeyDown(KeyCode::W)}}, true},
        {"left drag",
         {{InputEvent::MouseMove(c), InputEvent::MouseButtonDown(0)}, {InputEvent::MouseMove(c + float2(60, 40))}},
         false},
        {"middle drag",
         {{InputEvent::MouseMove(c), InputEvent::MouseButtonDown(2)}, {InputEvent::MouseMove(c + float2(20, 0))}},
         false},
        {"one-finger pan", {{InputEvent::TouchBegin(0, c)}, {InputEvent::TouchMove(0, c + float2(20, 10))}}, false},
        {"pinch",
         {{InputEvent::TouchBegin(0, c - float2(40, 0)), InputEvent::TouchBegin(1, c + float2(40, 0))},
          {InputEvent::TouchMove(0, c - float2(60, 0)), InputEvent::TouchMove(1, c + float2(60, 0))}},
         false},
        {"twist",
         {{InputEvent::TouchBegin(0, c - float2(40, 0)), InputEvent::TouchBegin(1, c + float2(40, 0))},
          {InputEvent::TouchMove(0, c - float2(40, 10)), InputEvent::TouchMove(1, c + float2(40, 10))}},
         false},
    };
    // The run without the panel proves that the gesture does change something, so an unchanged
    // target over the panel means it was swallowed.
    for (const Gesture& g : gestures) {
        for (bool over : {false, true}) {
            Build({.panelOverScreen = over});
            // The panel counts only once the interface has run a frame, which the first frame
            // inside Build has done.
            ASSERT_EQ(Helpers::IsOverUI(), over);
            for (const Events& f : g.frames) Frame(f);
            // A gesture counts as seen if it changes any of the three targets. The starting values
            // are those of the default Pose: the origin, no turn and zoom 20.
            const bool changed = rig->newPos != float3(0, 0, 0) || AngleBetween(rig->newRotation, eng::math::identity()) > 1e-3f ||
                                 rig->newZoom != 20.0f;
            EXPECT_EQ(changed, !over || g.passesOverUI) << g.name << (over ? " over the interface" : " over the field");
        }
    }
}

TEST_F(CameraRig, LeftDragKeepsTheGrabbedGroundPointUnderThePointer) {
    Build();
    // Screen y grows upwards, so going from 360 to 200 pulls the pointer down.
    const float2 from{640, 360}, to{900, 200};
    Frame({InputEvent::MouseMove(from), InputEvent::MouseButtonDown(0)});
    const float3 grabbed = rig->dragStartPos;
    // Pressing does not move the rig, so the camera still has the pose with which the point was
    // grabbed.
    ExpectNear(grabbed, GroundUnder(from), 1e-4f, "grabbed");
    ExpectNear(grabbed, {0, 0, 0}, 1e-3f, "the middle of the screen shows the origin");

    Frame({InputEvent::MouseMove(to)});
    // The button stays down while the rig glides. The pointer rests but the ground under it keeps
    // moving, and the target has to hold steady through that.
    Frames(300);
    ExpectNear(GroundUnder(to), grabbed, 1e-2f, "after the glide");
    // Pulling the ground to the right and down moves the rig to the left and forward.
    EXPECT_LT(RigTransform().GetPosition().x, -1.0f);
    EXPECT_GT(RigTransform().GetPosition().z, 1.0f);
}

TEST_F(CameraRig, ALeftClickWithoutMovementStopsTheGlideWhereTheRigIs) {
    Build();
    Frame({InputEvent::KeyDown(KeyCode::W)});
    Frames(9);
    Frame({InputEvent::KeyUp(KeyCode::W)});
    // Ten frames of W put the target at z = 10, and the rig is still more than 5 units short of
    // it.
    ASSERT_GT(rig->newPos.z - RigTransform().GetPosition().z, 1.0f);  // still gliding

    // On the press the grabbed point and the point under the pointer are the same, so the drag
    // asks for no offset and the target becomes the place where the rig is.
    Frame({InputEvent::MouseMove({500, 300}), InputEvent::MouseButtonDown(0)});
    const float3 stopped = RigTransform().GetPosition();
    ExpectNear(rig->newPos, stopped, 1e-4f, "target");
    Frame({InputEvent::MouseButtonUp(0)});
    Frames(30);
    ExpectNear(RigTransform().GetPosition(), stopped, 1e-4f, "rig");
}

TEST_F(CameraRig, MiddleDragTurnsOneDegreePerFivePixelsToTheRight) {
    Build();
    // The pointer jumps here in the same frame as the press, and that jump must not count as a
    // turn.
    Frame({InputEvent::MouseMove({100, 300}), InputEvent::MouseButtonDown(2)});
    EXPECT_NEAR(TargetYaw(), 0, 1e-4f);
    Frame({InputEvent::MouseMove({110, 380})});  // 10 right, 80 up: the height does nothing
    EXPECT_NEAR(TargetYaw(), 2, 1e-3f);
    // The turn comes from the movement since the last frame, not since the press, so a resting
    // pointer adds nothing.
    Frame();  // held still
    EXPECT_NEAR(TargetYaw(), 2, 1e-3f);
    // 15 pixels to the left are -3 degrees, from 2 to -1.
    Frame({InputEvent::MouseMove({95, 380})});
    EXPECT_NEAR(TargetYaw(), -1, 1e-3f);
    // The 205 pixels moved in the frame of the release would be 41 degrees if they still counted.
    Frame({InputEvent::MouseButtonUp(2), InputEvent::MouseMove({300, 380})});
    EXPECT_NEAR(TargetYaw(), -1, 1e-3f);
}

TEST_F(CameraRig, TargetsAreKeptWithinTheSphereAroundTheWorldCentre) {
    struct Case {
        const char* name;
        float3 target;  // relative to the centre
        float3 expected;
    };
    // The first offset is 120 long, so it is scaled by 100/120, and the height shrinks with the
    // rest: 72 becomes 60 and 96 becomes 80.
    const std::vector<Case> cases = {
        {"120 away is pulled back along its direction, height included", {0, 72, 96}, {0, 60, 80}},
        {"beyond on x", {-150, 0, 0}, {-100, 0, 0}},
        {"exactly at the radius stays", {0, 0, 100}, {0, 0, 100}},
        {"inside stays", {30, 5, -40}, {30, 5, -40}},
    };
    // A centre away from the origin tells a limit around the centre from one around the origin.
    const float3 c{5, 0, -7};
    for (const Case& k : cases) {
        Build({.rigPosition = c, .centre = c});
        // The target is written directly, so one frame without input shows the limit alone.
        rig->newPos = c + k.target;
        Frame();
        ExpectNear(rig->newPos, c + k.expected, 1e-4f, k.name);
    }
}

TEST_F(CameraRig, AFollowedObjectOverridesKeysAndStaysWithinTheSphere) {
    Build();
    eng::GameObject& tank = runtime.ActiveScene().CreateObject("Tank");
    tank.GetTransform().localPosition = {20, 1, 30};
    rig->SetFollowObj(&tank.GetTransform());
    // W goes down here and is never released, so it would move the target in the frames below if
    // following did not override it.
    Frame({InputEvent::KeyDown(KeyCode::W)});
    ExpectNear(rig->newPos, {20, 1, 30}, 1e-5f, "followed");
    tank.GetTransform().localPosition = {0, 0, 300};
    Frame();
    ExpectNear(rig->newPos, {0, 0, 100}, 1e-4f, "clamped");
    // The limit of the last frame leaves no trace: the target goes straight to the object again
    // once that is within 100.
    tank.GetTransform().localPosition = {0, 0, 50};
    Frame();
    ExpectNear(rig->newPos, {0, 0, 50}, 1e-4f, "followed again");
    // Null ends the following. The target carries on from the last followed point, and the W still
    // held adds 1 to its 50.
    rig->SetFollowObj(nullptr);
    Frame();
    ExpectNear(rig->newPos, {0, 0, 51}, 1e-4f, "keys again");
}

TEST_F(CameraRig, ZoomIsClampedBeforeTheCameraMoves) {
    Build();
    // 20 + 100 is cut to 50 within the same frame. If the excess were kept, the next scroll of -3
    // would give 117 and not 47.
    Frame({InputEvent::Scroll({0, 100})});
    EXPECT_FLOAT_EQ(rig->newZoom, 50);
    Frame({InputEvent::Scroll({0, -3})});
    EXPECT_FLOAT_EQ(rig->newZoom, 47);  // the wheel adds to the clamped value
    Frames(400);
    ExpectNear(camera->GetTransform().localPosition, {0, 47, -47}, 1e-3f, "settled");

    Frame({InputEvent::Scroll({0, -1000})});
    EXPECT_FLOAT_EQ(rig->newZoom, 5);
}

// Two fingers 80 pixels apart, moved symmetrically along x for one frame. zoomAmount 1, 60 fps.
TEST_F(CameraRig, PinchZoomsByTheChangeOfFingerDistancePerSecondWithinTheLimits) {
    struct Case {
        const char* name;
        float spreadPerFinger;  // pixels each finger moves outwards
        float zoomChange;
        bool zooming;
    };
    // The fingers start 80 apart, so 10 pixels each make 100, a change of 20 times 1/60 second.
    // The small steps are powers of two, which these coordinates hold exactly, so rounding cannot
    // blur the threshold.
    const std::vector<Case> cases = {
        {"apart", 10, 20.0f / 60.0f, true},
        {"together", -15, -30.0f / 60.0f, true},
        {"a change of 0.0625 counts", 0.03125f, 0.0625f / 60.0f, true},
        {"a change of 0.03125 does not", 0.015625f, 0, false},
    };
    const float2 c{640, 360};
    for (const Case& k : cases) {
        Build();
        Frame({InputEvent::TouchBegin(0, c - float2(40, 0)), InputEvent::TouchBegin(1, c + float2(40, 0))});
        // The first frame with two fingers has no earlier distance to compare with, so it must not
        // zoom.
        EXPECT_FALSE(rig->isZooming) << k.name;
        Frame({InputEvent::TouchMove(0, c - float2(40 + k.spreadPerFinger, 0)),
               InputEvent::TouchMove(1, c + float2(40 + k.spreadPerFinger, 0))});
        EXPECT_NEAR(rig->newZoom, 20 + k.zoomChange, 1e-5f) << k.name;
        EXPECT_EQ(rig->isZooming, k.zooming) << k.name;
        Frame({InputEvent::TouchEnd(0, c), InputEvent::TouchEnd(1, c)});
    }

    // Each wide pinch adds 20; a zoom past the limit is clamped before the camera follows it.
    Build();
    auto spread = [](int i) { return 10.0f + 600.0f * float(i); };
    Frame({InputEvent::TouchBegin(0, c - float2(spread(0), 0)), InputEvent::TouchBegin(1, c + float2(spread(0), 0))});
    // The distance grows by 1200 pixels a frame, or 20 units of zoom. The target reads 40, 60, 70
    // and 70 after the four frames, because the limit is applied before the pinch of the same
    // frame is added.
    for (int i = 1; i <= 4; ++i) {
        Frame({InputEvent::TouchMove(0, c - float2(spread(i), 0)), InputEvent::TouchMove(1, c + float2(spread(i), 0))});
        EXPECT_LE(camera->GetTransform().localPosition.y, 50.0f) << "pinch frame " << i;
    }
    EXPECT_NEAR(rig->newZoom, 70.0f, 1e-3f);  // 20 + 20 + 20 = 60, clamped to 50, + 20
    // The fingers lift where they are, so the distance does not change and only the limit acts,
    // bringing 70 down to 50.
    Frame({InputEvent::TouchEnd(0, c - float2(spread(4), 0)), InputEvent::TouchEnd(1, c + float2(spread(4), 0))});
    EXPECT_FLOAT_EQ(rig->newZoom, 50.0f);
}

// Two fingers 200 pixels apart turned about the screen's middle by `step` degrees per frame.
TEST_F(CameraRig, ATwistTurnsOnlyAboveHalfADegreePerFrame) {
    struct Case {
        float step;
        float yawPerFrame;
    };
    const float2 c{640, 360};
    // The turn is mobileRotationAmount 2 times the step. Steps of 0.4 are not saved up: five of
    // them make 2 degrees, yet the rig does not turn.
    for (const Case k : {Case{0.4f, 0.0f}, Case{0.6f, 1.2f}, Case{-0.6f, -1.2f}, Case{3.0f, 6.0f}}) {
        Build();
        auto fingers = [&](int frame) {
            const float a = eng::math::radians(k.step * float(frame));
            // Opposite points of a circle stay 200 apart at any angle, so the twist contains no
            // pinch.
            const float2 r = 100.0f * float2(std::cos(a), std::sin(a));
            return std::pair{c + r, c - r};
        };
        Frame({InputEvent::TouchBegin(0, fingers(0).first), InputEvent::TouchBegin(1, fingers(0).second)});
        const int frames = 5;
        for (int i = 1; i <= frames; ++i)
            Frame({InputEvent::TouchMove(0, fingers(i).first), InputEvent::TouchMove(1, fingers(i).second)});
        EXPECT_NEAR(TargetYaw(), k.yawPerFrame * frames, 0.02f) << "step " << k.step;
        EXPECT_EQ(rig->isRotating, k.yawPerFrame != 0.0f) << "step " << k.step;
        EXPECT_FALSE(rig->isZooming) << "the distance does not change";
        Frame({InputEvent::TouchEnd(0, fingers(frames).first), InputEvent::TouchEnd(1, fingers(frames).second)});
    }
}

TEST_F(CameraRig, AfterATwistTheRemainingFingerPansFromTheSecondFrameOn) {
    Build();
    const float2 c{640, 360};
    Frame({InputEvent::TouchBegin(0, c - float2(100, 0)), InputEvent::TouchBegin(1, c + float2(100, 0))});
    // 20 pixels up and down at 100 from the middle turn the line between the fingers by about 11
    // degrees, well above the threshold.
    Frame({InputEvent::TouchMove(0, c - float2(100, 20)), InputEvent::TouchMove(1, c + float2(100, 20))});
    ASSERT_TRUE(rig->isRotating);
    Frame({InputEvent::TouchEnd(1, c + float2(100, 20))});  // still two touches this frame
    EXPECT_TRUE(rig->isRotating);

    const float3 before = rig->newPos;
    // The finger moves 30 pixels here and they are dropped, so the lift of the other finger does
    // not make the view jump.
    Frame({InputEvent::TouchMove(0, c + float2(-70, -20))});  // blocked, then the flags clear
    EXPECT_EQ(rig->newPos, before);
    EXPECT_FALSE(rig->isRotating);
    // Another 30 pixels, now counted: 30 times 1/60 second is 0.5.
    Frame({InputEvent::TouchMove(0, c + float2(-40, -20))});
    EXPECT_NEAR(rig->newPos.x - before.x, 30.0f / 60.0f, 1e-5f);
}

// The same finger path pans and pinches twice as far at 30 frames per second as at 60; held keys
// move half as far per second.
TEST_F(CameraRig, FrameRateScalesTouchGesturesAndKeysOppositeWays) {
    const float2 c{640, 360};
    auto pan = [&](int fps) {
        Build();
        Frame({InputEvent::TouchBegin(0, c)}, 1.0 / fps);
        // The steps add up to 60 pixels at any rate, but each is multiplied by the frame's length,
        // so the sum is 60/60 = 1 at 60 frames and 60/30 = 2 at 30.
        for (int i = 1; i <= fps; ++i) Frame({InputEvent::TouchMove(0, c + float2(60.0f * i / fps, 0))}, 1.0 / fps);
        return rig->newPos.x;
    };
    auto pinch = [&](int fps) {
        Build();
        Frame({InputEvent::TouchBegin(0, c - float2(50, 0)), InputEvent::TouchBegin(1, c + float2(50, 0))}, 1.0 / fps);
        for (int i = 1; i <= fps; ++i) {
            // The fingers part by 12 pixels in all. At 60 frames that is 0.2 a frame, still enough
            // to count as a pinch.
            const float spread = 50.0f + 6.0f * float(i) / float(fps);
            Frame({InputEvent::TouchMove(0, c - float2(spread, 0)), InputEvent::TouchMove(1, c + float2(spread, 0))},
                  1.0 / fps);
        }
        return rig->newZoom - 20.0f;
    };
    auto keys = [&](int fps) {
        Build();
        Frame({InputEvent::KeyDown(KeyCode::W)}, 1.0 / fps);
        // The frame of the press already moves, so one second is that frame and fps - 1 more. The
        // 60 units reached stay within the limit of 100 around the centre.
        Frames(fps - 1, 1.0 / fps);
        return rig->newPos.z;
    };
    EXPECT_NEAR(pan(60), 1.0f, 1e-4f);
    EXPECT_NEAR(pan(30), 2.0f, 1e-4f);
    EXPECT_NEAR(pinch(60), 12.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(pinch(30), 12.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(keys(60), 60.0f, 1e-3f);
    EXPECT_NEAR(keys(30), 30.0f, 1e-3f);
}

TEST_F(CameraRig, AtTimeScaleZeroTheRigStandsStillAndOnlyFrameFreeInputCounts) {
    // The camera starts off its zoom pose, so it would visibly ease on if time were running.
    Build({.cameraLocal = {0, 20, -10}});
    time.SetTimeScale(0);
    const float3 cameraBefore = camera->GetTransform().localPosition;
    const float2 c{640, 360};
    // Steps per frame and wheel notches are not multiplied by the frame's length, so both count
    // while time stands still.
    Frame({InputEvent::KeyDown(KeyCode::W), InputEvent::Scroll({0, 2})});
    Frame({InputEvent::KeyUp(KeyCode::W), InputEvent::MouseMove({100, 100}), InputEvent::MouseButtonDown(2)});
    Frame({InputEvent::MouseMove({110, 100}), InputEvent::TouchBegin(0, c)});
    // The 50 pixel pan, like the wide pinch two frames later, is multiplied by a frame length of 0
    // and comes to nothing.
    Frame({InputEvent::MouseButtonUp(2), InputEvent::TouchMove(0, c + float2(50, 0))});
    Frame({InputEvent::TouchBegin(1, c + float2(100, 0))});
    Frame({InputEvent::TouchMove(1, c + float2(300, 0))});

    ExpectNear(rig->newPos, {0, 0, 1}, 1e-5f, "keys, not the pan");
    EXPECT_FLOAT_EQ(rig->newZoom, 22);  // the wheel, not the pinch
    EXPECT_NEAR(TargetYaw(), 2, 1e-3f);  // the middle drag
    ExpectNear(RigTransform().GetPosition(), {0, 0, 0}, 0, "rig");
    EXPECT_NEAR(YawOf(RigTransform().GetRotation()), 0, 1e-5f);
    EXPECT_EQ(camera->GetTransform().localPosition, cameraBefore);

    time.SetTimeScale(1);
    Frame({InputEvent::TouchEnd(0, c), InputEvent::TouchEnd(1, c)});
    // With time running again the rig covers 1/12 of the way to z = 1, about 0.083.
    EXPECT_GT(RigTransform().GetPosition().z, 0.05f);
}

TEST_F(CameraRig, ARigWithoutItsCameraOrCentreSaysSoAndStillTakesKeys) {
    Build({.withCamera = false, .withCentre = false});
    // The missing camera is reported once, in the first frame, while the missing centre raises no
    // error. The check is fatal because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "CameraController on 'Camera Rig': mainCamera is not set");
    // The left press has no camera to cast a ray through, and W in the same frame must still work.
    Frame({InputEvent::KeyDown(KeyCode::W), InputEvent::MouseMove({10, 10}), InputEvent::MouseButtonDown(0)});
    EXPECT_NEAR(rig->newPos.z, 1, 1e-5f);
}

}  // namespace
