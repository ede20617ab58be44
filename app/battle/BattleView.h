#pragma once
// The battle seen through the scene's main camera: in a window that shows every frame (Escape or
// closing the window ends the run), and/or rendered offscreen once at the end into a PNG.
// Scenes without a main camera are framed from above their units.
#include <cstdint>
#include <memory>
#include <string>

#include "BattleObserver.h"
#include "Rendering/BattleRenderer.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Window.h"

struct BattleViewSettings {
    bool window = false;          // show every frame in a window
    int64_t closeAfterFrames = -1;  // a window closes by itself after this many frames (< 0: never)
    std::string screenshot;       // PNG of the last frame, rendered offscreen; empty: none
    int width = 1280;
    int height = 720;
    std::string title = "Battle";
};

class BattleView : public BattleObserver {
public:
    explicit BattleView(BattleViewSettings settings);
    ~BattleView() override;

    bool Begin(BattleSession& session, std::string& error) override;
    bool AfterFrame(BattleSession& session) override;
    bool KeepsRunning(const BattleSession& session) const override;
    bool End(BattleSession& session, std::ostream& out, std::string& error) override;

    // The camera the battle is seen through at this size: the scene's main camera, or one
    // framing every unit when the scene has none.
    static eng::Camera ViewCamera(eng::EntityManager& entities, int width, int height);

private:
    // Polls the window's events; false when the player asked to quit.
    bool PollEvents();

    BattleViewSettings settings_;
    std::unique_ptr<eng::Window> window_;
    std::unique_ptr<eng::GraphicsDevice> device_;
    std::unique_ptr<eng::ShapeRenderer> shapes_;
    std::unique_ptr<eng::RenderTarget> target_;
    std::unique_ptr<BattleRenderer> renderer_;
    std::unique_ptr<eng::SdlInputSource> input_;
    uint64_t lastPresent_ = 0;  // SDL performance counter
};
