/*
 * Builds its members as a chain: each step runs only if the one before gave a result, and all
 * report through one error string. A break anywhere therefore leaves the renderer null, and the
 * process ends with that message and exit code 1.
 */
#pragma once
// The one hidden window, GL context and 1280 x 720 offscreen target every render benchmark of
// this program draws into, made on first use and kept to the end.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/ecs/JobSystem.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Window.h"

struct BenchGpu {
    // Members are destroyed in reverse order, so the renderer and target go before the device, and
    // the device before the window it was created on.
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::GraphicsDevice> device;
    std::unique_ptr<eng::RenderTarget> target;
    std::unique_ptr<eng::ShapeRenderer> renderer;

    static BenchGpu& Get() {
        static BenchGpu gpu = [] {
            BenchGpu g;
            std::string error;
            eng::WindowSettings settings;
            settings.hidden = true;
            g.window = eng::Window::Create(settings, error);
            if (g.window) g.device = eng::GraphicsDevice::Create(*g.window, error);
            if (g.device) g.target = eng::RenderTarget::Create(1280, 720, error);
            if (g.target) g.renderer = eng::ShapeRenderer::Create(error);
            if (g.renderer) g.renderer->SetParallelFor(&eng::JobSystem::ParallelForBatch);
            if (!g.renderer) {
                std::fprintf(stderr, "render bench: %s\n", error.c_str());
                std::exit(1);
            }
            // Printed to stderr, which keeps it out of the benchmark report on stdout.
            std::fprintf(stderr, "render bench on %s (video driver %s)\n", g.device->Description().c_str(),
                         g.window->VideoDriver().c_str());
            return g;
        }();
        return gpu;
    }
};
