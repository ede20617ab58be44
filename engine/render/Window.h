#pragma once
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowSettings {
    std::string title = "Battle";
    int width = 1280;
    int height = 720;
    // A hidden window still gets a GL context and a default framebuffer of its size: used by
    // tests, the headless runner and offscreen tools.
    bool hidden = false;
    bool resizable = true;
};

// The application's SDL window, prepared for an OpenGL 3.3 core context (see GraphicsDevice).
// Works on a real display, under Xvfb, and with SDL_VIDEODRIVER=offscreen (EGL, no X server).
class Window {
public:
    // Returns null and fills `error` when SDL cannot open a window (no video driver, no GL).
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the drawable area in pixels (may differ from the window size on high-DPI screens).
    int PixelWidth() const;
    int PixelHeight() const;
    void Show();
    void Hide();
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string VideoDriver() const;
    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
};

}  // namespace eng
