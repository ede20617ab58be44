// A battle's worth of shapes at 1280 x 720: 2,000 units of three shapes each (box hull,
// cylinder turret, capsule crew), the ground and 500 tracers, seen by a battle camera, rendered
// offscreen and waited for (glFinish) every frame. The budget is 8 ms on software GL (llvmpipe).
// Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchGpu.h"
#include "engine/render/Png.h"

namespace {

using namespace eng;

struct Battle {
    std::vector<ShapeInstance> hulls, turrets, crews;
    std::vector<LineVertex> tracers;
    ShapeInstance ground;
};

Battle MakeBattle(int units) {
    Battle b;
    uint32_t seed = 12345u;
    auto next = [&] {  // small xorshift: the same field every run
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return float(seed >> 8) / float(1u << 24);
    };
    const int side = 45;
    for (int i = 0; i < units; ++i) {
        const float3 at(float(i % side - side / 2) * 2.2f + next() * 0.6f, 0.0f,
                        float(i / side - side / 2) * 2.2f + next() * 0.6f);
        const quaternion yaw = math::rotateY(next() * 6.2832f);
        const float4 colour = i % 2 ? float4(0.35f, 0.45f, 0.25f, 1) : float4(0.55f, 0.5f, 0.4f, 1);
        b.hulls.push_back({math::trs(at + float3(0, 0.4f, 0), yaw, float3(1.2f, 0.8f, 1.8f)), colour});
        b.turrets.push_back(
            {math::trs(at + float3(0, 1.0f, 0), yaw, float3(0.8f, 0.4f, 0.8f)), colour * 0.8f});
        b.crews.push_back(
            {math::trs(at + float3(0.3f, 1.4f, -0.2f), yaw, float3(0.3f, 0.8f, 0.3f)), colour});
        if (i % 4 == 0) {
            const float4 tracer(1.0f, 0.85f, 0.3f, 1.0f);
            b.tracers.push_back({at + float3(0, 1.2f, 0), tracer});
            b.tracers.push_back({at + float3(next() * 8 - 4, 1.2f, next() * 8 - 4), tracer});
        }
    }
    b.ground = {math::trs(float3(0.0f), math::identity(), float3(140, 1, 140)),
                float4(0.3f, 0.42f, 0.25f, 1)};
    return b;
}

using Gpu = BenchGpu;

Camera BattleCamera(RenderTarget* target) {
    Camera camera;
    camera.position = float3(0.0f, 38.0f, -72.0f);
    camera.rotation = math::eulerDegrees(float3(32.0f, 0.0f, 0.0f));
    camera.fieldOfView = 60.0f;
    camera.farClipPlane = 400.0f;
    camera.targetTexture = target;
    return camera;
}

void RenderBattle(Gpu& gpu, const Battle& b) {
    ShapeRenderer& r = *gpu.renderer;
    r.BeginFrame(BattleCamera(gpu.target.get()));
    r.DrawInstances(ShapeKind::Plane, std::span(&b.ground, 1));
    r.DrawInstances(ShapeKind::Box, b.hulls);
    r.DrawInstances(ShapeKind::Cylinder, b.turrets);
    r.DrawInstances(ShapeKind::Capsule, b.crews);
    r.DrawLines(b.tracers);
    r.EndFrame();
}

void BM_RenderBattleFrame(benchmark::State& state) {
    Gpu& gpu = BenchGpu::Get();
    const Battle battle = MakeBattle(int(state.range(0)));
    for (auto _ : state) {
        RenderBattle(gpu, battle);
        gpu.device->Finish();
    }
    state.counters["instances"] = double(gpu.renderer->LastFrameStats().instances);
    state.counters["drawCalls"] = double(gpu.renderer->LastFrameStats().drawCalls);
    // A look at what was measured: RENDER_BENCH_PNG=/path/frame.png
    if (const char* path = std::getenv("RENDER_BENCH_PNG")) {
        std::string error;
        if (!WritePng(path, gpu.device->ReadPixels(gpu.target.get()), error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
}
BENCHMARK(BM_RenderBattleFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
