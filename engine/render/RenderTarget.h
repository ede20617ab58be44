#pragma once
#include <memory>
#include <string>

namespace eng {

// An offscreen framebuffer: an RGBA8 colour texture (no mipmaps) and a 24-bit depth buffer.
// Give it to a camera as its target to render into it instead of the screen.
class RenderTarget {
public:
    // Needs a current GL context (a GraphicsDevice). Returns null and fills `error` for a size
    // that is not positive or above the driver's limit, or without a context.
    static std::unique_ptr<RenderTarget> Create(int width, int height, std::string& error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // GL names, for the renderers and the UI (drawing a target as a picture).
    unsigned Framebuffer() const { return framebuffer_; }
    unsigned ColourTexture() const { return colour_; }

private:
    RenderTarget() = default;
    int width_ = 0;
    int height_ = 0;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
};

}  // namespace eng
