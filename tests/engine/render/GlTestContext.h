#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Window.h"

namespace eng {

// One hidden window and GL context for the whole test program; made on first use and kept to
// the end (the GL driver frees its own memory badly at unload, and leak checks would blame the
// tests). Tests that need GL call Get() and fail (never skip) when there is none, so a broken
// driver setup shows.
struct GlTestContext {
    std::unique_ptr<Window> window;
    std::unique_ptr<GraphicsDevice> device;
    std::unique_ptr<ShapeRenderer> renderer;  // declared last: destroyed before the device
    std::string error;

    static GlTestContext& Get() {
        static GlTestContext* context = [] {
            auto* created = new GlTestContext();
            GlTestContext& c = *created;
            WindowSettings settings;
            settings.title = "render tests";
            settings.width = 160;
            settings.height = 120;
            settings.hidden = true;
            settings.resizable = false;
            c.window = Window::Create(settings, c.error);
            if (c.window) c.device = GraphicsDevice::Create(*c.window, c.error);
            if (c.device) c.renderer = ShapeRenderer::Create(c.error);
            return created;
        }();
        return *context;
    }
};

// Stops the test with the reason when no GL context could be made.
#define REQUIRE_GL(context)                                                                      \
    ASSERT_TRUE((context).renderer) << "no GL context for render tests: " << (context).error    \
                                    << " (tests run with SDL_VIDEODRIVER=offscreen)"

}  // namespace eng
