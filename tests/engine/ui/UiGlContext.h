#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Window.h"

namespace eng {

// One hidden 320 x 180 window and GL context for the interface's render tests, made on first use
// and kept to the end of the program (the GL driver frees its memory badly at unload and leak
// checks would blame the tests). Tests fail, never skip, without one.
struct UiGlContext {
    std::unique_ptr<Window> window;
    std::unique_ptr<GraphicsDevice> device;
    std::string error;

    static constexpr int Width = 320;
    static constexpr int Height = 180;

    static UiGlContext& Get() {
        static UiGlContext* context = [] {
            auto* c = new UiGlContext();
            WindowSettings settings;
            settings.title = "interface tests";
            settings.width = Width;
            settings.height = Height;
            settings.hidden = true;
            settings.resizable = false;
            c->window = Window::Create(settings, c->error);
            if (c->window) c->device = GraphicsDevice::Create(*c->window, c->error);
            return c;
        }();
        return *context;
    }
};

#define REQUIRE_UI_GL(context)                                                                    \
    ASSERT_TRUE((context).device) << "no GL context for interface tests: " << (context).error     \
                                  << " (tests run with SDL_VIDEODRIVER=offscreen)"

}  // namespace eng
