/*
 * Creates the GL context on a window, presents its frames and copies framebuffer pixels into
 * images. Create passes through making the context, making it current and checking its version,
 * and only then hands it to a device, whose destructor deletes it. The screen stands in wherever a
 * render target is null, with its size taken from the window. Both ReadPixels overloads end in the
 * clipped copy, which puts the caller's read framebuffer binding back.
 */
#include "engine/render/GraphicsDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"

namespace eng {

std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(Window& window, std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window.Handle());
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context (video driver ") +
                window.VideoDriver() + "): " + SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window.Handle(), context) != 0) {
        error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    // epoxy gives the version as major * 10 + minor, so 3.3 is 33. It asks the current context,
    // hence the check after SDL_GL_MakeCurrent.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version()) +
                " (desktop: " + (epoxy_is_desktop_gl() ? "yes" : "no") + "), 3.3 core is needed";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. Once context_ is set, the
    // device's destructor is what deletes the context.
    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice(window));
    device->context_ = context;
    auto text = [](GLenum name) {
        // glGetString may return null, which std::string must not be built from.
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    device->description_ = text(GL_VENDOR) + " | " + text(GL_RENDERER) + " | " + text(GL_VERSION);
    return device;
}

GraphicsDevice::~GraphicsDevice() {
    // Detaches the context only if it is the current one, so another context in use on this thread
    // stays current.
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_.Handle(), nullptr);
    SDL_GL_DeleteContext(context_);
}

void GraphicsDevice::SetVSync(bool enabled) { SDL_GL_SetSwapInterval(enabled ? 1 : 0); }

void GraphicsDevice::Present() { SDL_GL_SwapWindow(window_.Handle()); }

void GraphicsDevice::Finish() { glFinish(); }

int GraphicsDevice::ScreenWidth() const { return window_.PixelWidth(); }
int GraphicsDevice::ScreenHeight() const { return window_.PixelHeight(); }

Image GraphicsDevice::ReadPixels(const RenderTarget* target) const {
    const int w = target ? target->Width() : ScreenWidth();
    const int h = target ? target->Height() : ScreenHeight();
    Image image(w, h);
    ReadPixels(target, 0, 0, w, h, image, 0, 0);
    return image;
}

void GraphicsDevice::ReadPixels(const RenderTarget* target, int x, int y, int width, int height,
                                Image& into, int intoX, int intoY) const {
    const int sourceW = target ? target->Width() : ScreenWidth();
    const int sourceH = target ? target->Height() : ScreenHeight();
    // Clip the rectangle to the source and to the destination, keeping the two aligned.
    int x0 = std::max({x, 0, x - intoX});
    // The third term is the source row that lands on the destination's row 0: y = 10 with intoY =
    // -4 gives 14, so the first four rows are dropped.
    int y0 = std::max({y, 0, y - intoY});
    int x1 = std::min({x + width, sourceW, x - intoX + into.Width()});
    int y1 = std::min({y + height, sourceH, y - intoY + into.Height()});
    // Nothing overlaps. Leaving here also keeps the byte indexing below away from an empty image.
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0;
    const int h = y1 - y0;

    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    // Packs rows without padding, which the offsets below count on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::span<uint8_t> bytes = into.Bytes();
    // Moves the destination by as much as clipping moved the source: in the example above, dy = -4
    // + (14 - 10) = 0.
    const int dx = intoX + (x0 - x);
    const int dy = intoY + (y0 - y);
    // Clipping keeps dx + w within the image, so a full-width copy implies dx = 0 and GL can write
    // the rows straight into place. A narrower one goes through a packed buffer and is copied row
    // by row.
    if (w == into.Width()) {
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, &bytes[size_t(dy) * size_t(w) * 4]);
    } else {
        std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int row = 0; row < h; ++row)
            std::copy_n(&rows[size_t(row) * size_t(w) * 4], size_t(w) * 4,
                        &bytes[(size_t(dy + row) * size_t(into.Width()) + size_t(dx)) * 4]);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
}

}  // namespace eng
