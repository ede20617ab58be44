#pragma once
// The game's drawing as the developer tools see it: the main camera as the screen is drawn
// through it, drawing the entity world and the scenes' objects once for any camera, and the
// models' level-of-detail groups. Made current while a window draws the game.
#include <functional>

#include "IScreenshotRenderer.h"
#include "engine/render/Camera.h"

class BattleRenderer;
class MainCamera;

namespace eng {
class ShapeRenderer;
}

class GameScreenshotRenderer : public IScreenshotRenderer {
public:
    // `time` gives the world's elapsed time, which effects are timed by.
    GameScreenshotRenderer(BattleRenderer& renderer, eng::ShapeRenderer& shapes, eng::GraphicsDevice& device,
                           std::function<double()> time);
    ~GameScreenshotRenderer() override;

    // The scene's camera script stays the one truth: lens changes made through the returned
    // camera are written back to it at the next call (so the screen shows them too), and changes
    // the scene makes to the script come through. The target is the tools' own business.
    eng::Camera* MainCamera() override;
    void Render(const eng::Camera& camera) override;
    eng::LodGroup* LodGroupOf(const eng::GameObject& object) override;
    eng::GraphicsDevice& Device() override { return device_; }

private:
    BattleRenderer& renderer_;
    eng::ShapeRenderer& shapes_;
    eng::GraphicsDevice& device_;
    std::function<double()> time_;
    ::MainCamera* source_ = nullptr;
    eng::Camera camera_;
    eng::Camera handedOut_;  // the lens as last handed out, to see what the tools changed
};
