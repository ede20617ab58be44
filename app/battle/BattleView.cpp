/*
 * Draws a battle with OpenGL, through an SDL window that is hidden when only a screenshot is
 * wanted. Begin creates the window, the device on it and then the renderers, and must succeed
 * before the other steps use them. AfterFrame handles events, draws and paces the frames of a
 * visible window, while End renders the final state once more into an offscreen target and writes
 * the PNG. Both take their camera from ViewCamera.
 */
#include "BattleView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "BattleSession.h"
#include "Combat/OwnerComponent.h"
#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "engine/ecs/JobSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Png.h"
#include "engine/transforms/Transforms.h"

namespace {
constexpr double FrameSeconds = 1.0 / 60.0;
}  // namespace

BattleView::BattleView(BattleViewSettings settings) : settings_(std::move(settings)) {}

BattleView::~BattleView() {
    // GPU objects before their device, the device before its window.
    renderer_.reset();
    target_.reset();
    shapes_.reset();
    device_.reset();
    window_.reset();
}

// On failure `error` names the step that failed, and whatever was created before it stays in the
// members until the destructor releases it.
bool BattleView::Begin(BattleSession& session, std::string& error) {
    eng::WindowSettings ws;
    ws.title = settings_.title;
    ws.width = settings_.width;
    ws.height = settings_.height;
    // A run without a visible window still creates one, because the graphics device is made from
    // it.
    ws.hidden = !settings_.window;
    ws.resizable = settings_.window;
    std::string why;
    window_ = eng::Window::Create(ws, why);
    if (!window_) {
        error = "cannot open a window: " + why +
                (settings_.window ? " (is there a display?)" : " (without a display, set SDL_VIDEODRIVER=offscreen)");
        return false;
    }
    device_ = eng::GraphicsDevice::Create(*window_, why);
    if (!device_) {
        error = "no OpenGL 3.3 context: " + why;
        return false;
    }
    shapes_ = eng::ShapeRenderer::Create(why);
    if (!shapes_) {
        error = "the renderer's shaders do not build: " + why;
        return false;
    }
    shapes_->SetParallelFor(&eng::JobSystem::ParallelForBatch);
    if (!settings_.screenshot.empty()) {
        target_ = eng::RenderTarget::Create(settings_.width, settings_.height, why);
        if (!target_) {
            error = "no offscreen image for the screenshot: " + why;
            return false;
        }
    }
    renderer_ = std::make_unique<BattleRenderer>(session.Entities(), &session.Runtime());
    if (settings_.window) {
        device_->SetVSync(true);
        // The scene's scripts (a camera rig) read the window's keys, mouse and touches.
        input_ = std::make_unique<eng::SdlInputSource>(window_->Handle());
        session.Loop().SetInputSource(input_.get());
        lastPresent_ = SDL_GetPerformanceCounter();
    }
    return true;
}

// Empties the whole queue even after a quit request. `input_` exists only in window mode, so
// AfterFrame returns before this call when there is no window.
bool BattleView::PollEvents() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) quit = true;
        input_->Handle(event);
    }
    return !quit;
}

bool BattleView::AfterFrame(BattleSession& session) {
    if (!settings_.window) return true;
    if (!PollEvents()) return false;

    // Read again each frame, because the player can resize the window.
    const int width = window_->PixelWidth(), height = window_->PixelHeight();
    // Taps are cast through the main camera at the window's size.
    if (auto* main = dynamic_cast<MainCamera*>(IMainCamera::Main())) {
        main->pixelWidth = width;
        main->pixelHeight = height;
    }
    renderer_->Draw(*shapes_, ViewCamera(session.Entities(), width, height), session.World().Time().ElapsedTime);
    device_->Present();

    // The battle steps 1/60 s a frame; without a synchronised swap, wait out the rest of it.
    const double frequency = double(SDL_GetPerformanceFrequency());
    const double spent = double(SDL_GetPerformanceCounter() - lastPresent_) / frequency;
    // If 4 ms have passed, about 12.67 ms remain and the cast waits 12 whole ones. A frame that
    // already took 1/60 s or longer does not wait.
    if (spent < FrameSeconds) SDL_Delay(uint32_t((FrameSeconds - spent) * 1000.0));
    // Taken after the delay, so the next frame's measurement does not include this wait.
    lastPresent_ = SDL_GetPerformanceCounter();
    return true;
}

bool BattleView::KeepsRunning(const BattleSession& session) const {
    if (!settings_.window) return false;
    // The session's count includes the battle's own frames: with a limit of 600 and a battle over
    // at 400, up to 200 more follow. The runner asks only once the battle is over, so the limit
    // does not cut a running battle short.
    return settings_.closeAfterFrames < 0 || int64_t(session.FrameCount()) < settings_.closeAfterFrames;
}

bool BattleView::End(BattleSession& session, std::ostream& out, std::string& error) {
    if (settings_.screenshot.empty()) return true;
    // Uses the target's size, not the window's, so resizing the window leaves the picture's
    // dimensions alone.
    eng::Camera camera = ViewCamera(session.Entities(), target_->Width(), target_->Height());
    camera.targetTexture = target_.get();
    renderer_->Draw(*shapes_, camera, session.World().Time().ElapsedTime);
    if (!eng::WritePng(settings_.screenshot, device_->ReadPixels(target_.get()), error)) return false;
    out << "screenshot: " << settings_.screenshot << "\n";
    return true;
}

eng::Camera BattleView::ViewCamera(eng::EntityManager& entities, int width, int height) {
    eng::Camera camera;
    if (auto* main = dynamic_cast<MainCamera*>(IMainCamera::Main())) {
        camera = main->GetCamera();
    } else {
        // No camera in the scene: look down at 45 degrees from the south at every unit.
        namespace math = eng::math;
        auto query = eng::QueryBuilder().WithAll<OwnerComponent, eng::LocalToWorld>().Build(entities);
        eng::float3 lo(0.0f), hi(0.0f);
        bool any = false;
        for (const eng::LocalToWorld& t : query.ToComponentDataArray<eng::LocalToWorld>()) {
            const eng::float3 p = t.Position();
            // The first position seeds both corners; starting from zero would pull the origin into
            // the bounds. With no units at all, the margins below leave a box of 10 by 3 by 10
            // around the origin.
            lo = any ? math::min(lo, p) : p;
            hi = any ? math::max(hi, p) : p;
            any = true;
        }
        // As near as keeps the units' bounds (a few units around their positions) on screen.
        lo -= eng::float3(5.0f, 0.0f, 5.0f);
        hi += eng::float3(5.0f, 3.0f, 5.0f);
        const eng::float3 centre = (lo + hi) * 0.5f;
        camera.fieldOfView = 50.0f;
        camera.rotation = math::eulerDegrees(eng::float3(45.0f, 0.0f, 0.0f));
        // Needed before the search, since the projected corners are compared with this width and
        // height.
        camera.pixelWidth = width;
        camera.pixelHeight = height;
        // Backs away in steps of 2 percent (20, 20.4, 20.81 and so on) and stops at the first
        // distance that shows the whole box. If none does, the last one tried below 5000 stays.
        for (float distance = 20.0f; distance < 5000.0f; distance *= 1.02f) {
            camera.position = eng::float3(centre.x, 0.0f, centre.z) - math::forward(camera.rotation) * distance;
            // The far plane moves out with the camera once the distance passes 250; at 300 it lies
            // at 1200.
            camera.farClipPlane = std::max(1000.0f, distance * 4.0f);
            bool inside = true;
            for (int corner = 0; corner < 8 && inside; ++corner) {
                // The three bits of `corner` choose x, y and z: 5 is binary 101 and takes hi.x,
                // the ground and hi.z. The lower corners lie at height 0, not at lo.y.
                const eng::float3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : 0.0f, corner & 4 ? hi.z : lo.z);
                const eng::float3 s = camera.WorldToScreenPoint(p);
                // The depth test is needed because a point behind the camera can also project to
                // coordinates within the screen.
                inside = s.z > 0.0f && s.x >= 0.0f && s.x <= float(width) && s.y >= 0.0f && s.y <= float(height);
            }
            if (inside) break;
        }
    }
    // Changes only the returned copy; the scene's own camera keeps its size, which AfterFrame sets
    // separately.
    camera.pixelWidth = width;
    camera.pixelHeight = height;
    return camera;
}
