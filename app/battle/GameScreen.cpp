/*
 * Sets up a window, its graphics device and the drawing objects on top of it, then draws a battle
 * session's world and interface into it frame by frame. Open builds the pieces in dependency order
 * and gives up at the first that fails; the destructor takes them down in reverse. Draw leaves a
 * finished picture on the device, which WriteScreenshot can read before Present shows it.
 */
#include "GameScreen.h"

#include "BattleSession.h"
#include "BattleView.h"
#include "Help Instruments/GameScreenshotRenderer.h"
#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "Rendering/BattleRenderer.h"
#include "engine/ecs/JobSystem.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Png.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

std::unique_ptr<GameScreen> GameScreen::Open(BattleSession& session, const GameScreenSettings& settings,
                                             std::string& error) {
    // An early return below destroys the half-built screen; the destructor's resets do nothing for
    // members that are still null.
    std::unique_ptr<GameScreen> screen(new GameScreen(session));
    eng::WindowSettings ws;
    ws.title = settings.title;
    ws.width = settings.width;
    ws.height = settings.height;
    ws.hidden = settings.hidden;
    ws.resizable = !settings.hidden;
    std::string why;
    screen->window_ = eng::Window::Create(ws, why);
    if (!screen->window_) {
        error = "cannot open a window: " + why + " (without a display, set SDL_VIDEODRIVER=offscreen)";
        return nullptr;
    }
    screen->device_ = eng::GraphicsDevice::Create(*screen->window_, why);
    if (!screen->device_) {
        error = "no OpenGL 3.3 context: " + why;
        return nullptr;
    }
    screen->shapes_ = eng::ShapeRenderer::Create(why);
    if (!screen->shapes_) {
        error = "the renderer's shaders do not build: " + why;
        return nullptr;
    }
    screen->shapes_->SetParallelFor(&eng::JobSystem::ParallelForBatch);
    // Only a shown window waits for the display's refresh; a hidden one has no viewer to pace
    // itself for.
    if (!settings.hidden) screen->device_->SetVSync(true);
    screen->renderer_ = std::make_unique<BattleRenderer>(session.Entities(), &session.Runtime());
    // It is handed references to the renderer, shapes and device, so it is made after all three
    // and released before them.
    screen->tools_ = std::make_unique<GameScreenshotRenderer>(*screen->renderer_, *screen->shapes_, *screen->device_,
                                                              [&session] { return session.World().Time().ElapsedTime; });
    screen->ui_ = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&session.Runtime(), screen->device_.get()});
    return screen;
}

GameScreen::GameScreen(BattleSession& session) : session_(session) {}

GameScreen::~GameScreen() {
    // GPU objects before their device, the device before its window.
    ui_.reset();
    tools_.reset();
    renderer_.reset();
    shapes_.reset();
    device_.reset();
    window_.reset();
}

void GameScreen::Draw() {
    const int width = window_->PixelWidth(), height = window_->PixelHeight();
    // Taps are cast through the main camera at the window's size.
    if (auto* main = dynamic_cast<MainCamera*>(IMainCamera::Main())) {
        // A main camera of another type, or none, is left alone. The size is refreshed each frame
        // because a shown window can be resized.
        main->pixelWidth = width;
        main->pixelHeight = height;
    }
    renderer_->Draw(*shapes_, BattleView::ViewCamera(session_.Entities(), width, height),
                    session_.World().Time().ElapsedTime);
    ui_->Frame();
}

void GameScreen::Present() { device_->Present(); }

bool GameScreen::WriteScreenshot(const std::string& path, std::string& error) {
    return eng::WritePng(path, device_->ReadPixels(nullptr), error);
}
