/*
 * Opens an SDL window whose pixel format suits a double-buffered OpenGL 3.3 core context, and
 * closes it again. Creation takes one reference on SDL's video subsystem, and the destructor gives
 * it back. The drawable size is asked of SDL on every call, so it follows resizes.
 */
#include "engine/render/Window.h"

#include <SDL.h>

namespace eng {

std::unique_ptr<Window> Window::Create(const WindowSettings& settings, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Context attributes must be set before the window exists: they choose its pixel format.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // With high DPI allowed, a 1280x720 window may have a 2560x1440 drawable, so viewports need
    // PixelWidth and PixelHeight.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* handle = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, settings.width, settings.height,
                                          flags);
    if (!handle) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // No Window exists yet to release the subsystem in its destructor, so this path does it by
        // hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Window> window(new Window());
    window->window_ = handle;
    return window;
}

Window::~Window() {
    // The window has to go before the video subsystem that owns its driver.
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::PixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::PixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::Show() { SDL_ShowWindow(window_); }
void Window::Hide() { SDL_HideWindow(window_); }

std::string Window::VideoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace eng
