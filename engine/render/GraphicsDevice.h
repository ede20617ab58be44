#pragma once
#include <memory>
#include <string>

#include "engine/render/Image.h"

namespace eng {

class RenderTarget;
class Window;

// The OpenGL 3.3 core context on a window, and the operations that need one but belong to no
// renderer: presenting the frame and reading pixels back. GPU objects (render targets, renderers)
// must be destroyed before their device.
class GraphicsDevice {
public:
    // Makes the context current on the calling thread. Returns null and fills `error` when no
    // GL 3.3 core context can be had (no driver, too old a driver).
    static std::unique_ptr<GraphicsDevice> Create(Window& window, std::string& error);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // "vendor | renderer | version" of the GL driver, for the log.
    const std::string& Description() const { return description_; }
    // Asks for swaps synchronised to the display; drivers without it (offscreen) ignore it.
    void SetVSync(bool enabled);
    // Shows the finished frame. Read the screen with ReadPixels(nullptr) before this.
    void Present();
    // Waits until every GL command issued so far has finished (timing, benchmarks).
    void Finish();

    // Size of the default framebuffer (the screen) in pixels.
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Pixels of a whole render target, or of the screen when `target` is null.
    Image ReadPixels(const RenderTarget* target) const;
    // Copies the rectangle (x, y, width, height) of a target (null: the screen), origin
    // bottom-left, into `into` at (intoX, intoY). Parts outside either are skipped.
    void ReadPixels(const RenderTarget* target, int x, int y, int width, int height, Image& into,
                    int intoX, int intoY) const;

    Window& GetWindow() const { return window_; }
    // The SDL GL context, for the UI backend.
    void* NativeContext() const { return context_; }

private:
    explicit GraphicsDevice(Window& window) : window_(window) {}
    Window& window_;
    void* context_ = nullptr;
    std::string description_;
};

}  // namespace eng
