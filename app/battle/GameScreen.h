#pragma once
// The game as the player sees it: a window (hidden when only a screenshot is wanted) in which each
// frame draws the battle from the entity world through the main camera, then the scenes'
// interface, which the pointer works. The main camera is kept at the window's pixel size, so taps
// are cast through what is shown; the developer tools (the icon studio, the screenshot key) draw
// through it too. Fill the game loop's render slot with Draw, and Present a shown window after
// the frame's end, so that a scene capture reads the finished screen.
#include <memory>
#include <string>

class BattleRenderer;
class BattleSession;
class GameScreenshotRenderer;

namespace eng {
class GraphicsDevice;
class ShapeRenderer;
class UiSystem;
class Window;
}  // namespace eng

struct GameScreenSettings {
    std::string title = "Battle";
    int width = 1280;
    int height = 720;
    bool hidden = false;  // offscreen: for screenshots
};

class GameScreen {
public:
    // Null, with the reason in `error`, when the window or the graphics cannot be set up.
    static std::unique_ptr<GameScreen> Open(BattleSession& session, const GameScreenSettings& settings, std::string& error);
    ~GameScreen();

    // The frame as the player sees it: the battle, then the interface (whose clicks it delivers).
    void Draw();
    void Present();
    // The screen as the last Draw left it, as a PNG; call it before Present.
    bool WriteScreenshot(const std::string& path, std::string& error);

    eng::Window& Window() { return *window_; }
    eng::UiSystem& Ui() { return *ui_; }

private:
    explicit GameScreen(BattleSession& session);

    BattleSession& session_;
    std::unique_ptr<eng::Window> window_;
    std::unique_ptr<eng::GraphicsDevice> device_;
    std::unique_ptr<eng::ShapeRenderer> shapes_;
    std::unique_ptr<BattleRenderer> renderer_;
    std::unique_ptr<GameScreenshotRenderer> tools_;
    std::unique_ptr<eng::UiSystem> ui_;
};
