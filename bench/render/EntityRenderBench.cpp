// The battle drawn the way the game draws it: units of the three countries' content baked into
// templates, 2,000 instances standing in two armies (seven riflemen in ten, then tanks,
// self-propelled guns and bunkers, mixed along the ranks), their world matrices from the transform update, then every
// frame the side tints, the entity renderer's counting and filling jobs (which pose every
// animated figure from its clip) and the shape renderer, at 1280 x 720 offscreen, waited for
// (glFinish). All units are on screen; the riflemen go through all their clips, one in three in
// the middle of a change of clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchGpu.h"
#include "Combat/OwnerComponent.h"
#include "Game.h"
#include "Rendering/BattleRenderer.h"
#include "engine/animation/Animation.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/JobSystem.h"
#include "engine/graphics/Graphics.h"
#include "engine/render/Png.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/Transforms.h"

namespace {

using namespace eng;

constexpr int Columns = 50;
constexpr float SlotWidth = 4.0f, SlotDepth = 5.0f, Gap = 10.0f;

struct BakedBattle {
    ScriptRegistry scripts;
    BakerRegistry bakers;
    std::unique_ptr<ContentDatabase> content;
    World world{"render bench"};
    std::unique_ptr<BakeContext> baking;
    std::unique_ptr<BattleRenderer> renderer;
    Camera camera;

    explicit BakedBattle(int units) {
        RegisterGameScripts(scripts);
        RegisterGameBakers(bakers);
        AddTransformSystems(world);
        AddGraphicsSystems(world);
        content = std::make_unique<ContentDatabase>(scripts, BATTLE_CONTENT_DIR);
        const auto errors = content->LoadTemplates();
        if (!errors.empty()) {
            std::fprintf(stderr, "entity render bench: %s\n", errors.front().ToString().c_str());
            std::exit(1);
        }
        EntityManager& em = world.GetEntityManager();
        baking = std::make_unique<BakeContext>(em, bakers);
        const char* kinds[10] = {"Rifleman", "Rifleman", "Rifleman", "Rifleman", "Rifleman",
                                 "Rifleman", "Rifleman", "Tank", "AssaultGun", "Bunker"};
        const char* countries[2] = {"usa", "ger"};
        const CountryOwner owners[2] = {CountryOwner::Usa, CountryOwner::Ger};
        const int perSide = units / 2;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < perSide; ++i) {
                const std::string name = std::string("units/") + countries[side] + "/" + kinds[(i + 3 * (i / Columns)) % 10];
                const Entity prefab = baking->BakeTemplate(*content->FindTemplate(name));
                const Entity unit = em.Instantiate(prefab);
                const float x = (float(i % Columns) - (Columns - 1) * 0.5f) * SlotWidth;
                const float depth = Gap * 0.5f + float(i / Columns) * SlotDepth;
                em.SetComponentData(unit, LocalTransform::FromPositionRotation(
                                              float3(x, 0, side ? depth : -depth),
                                              math::eulerDegrees(float3(0, side ? 180.0f : 0.0f, 0))));
                for (auto member : em.GetBuffer<LinkedEntityGroup>(unit))
                    if (em.HasComponent<OwnerComponent>(member.Value))
                        em.SetComponentData(member.Value, OwnerComponent{owners[side]});
            }
        }
        const Entity ground = em.Instantiate(baking->BakeTemplate(*content->FindTemplate("battlefield/Ground")));
        (void)ground;
        world.Update(1.0f / 60.0f);
        int n = 0;
        for (Entity e : QueryBuilder().WithAllRW<AnimatorPlayback>().Build(em).ToEntityArray()) {
            AnimatorPlayback playback = em.GetComponentData<AnimatorPlayback>(e);
            const int clips = em.GetBuffer<AnimatorClip>(e).Length();
            playback.currentClip = n % clips;
            playback.currentTime = 0.037f * float(n % 17);
            if (n % 3 == 0) {
                playback.previousClip = (n + 1) % clips;
                playback.previousTime = 0.1f;
                playback.transitionTime = 0.3f;
                playback.currentWeight = 0.25f;
            }
            em.SetComponentData(e, playback);
            ++n;
        }
        renderer = std::make_unique<BattleRenderer>(em);

        // Looking down at 50 degrees from the south, as near as sees both armies whole.
        const float halfWidth = Columns * SlotWidth * 0.5f + 4.0f;
        const float halfDepth = Gap * 0.5f + float((perSide + Columns - 1) / Columns) * SlotDepth + 4.0f;
        camera.fieldOfView = 50.0f;
        camera.rotation = math::eulerDegrees(float3(50, 0, 0));
        camera.pixelWidth = 1280;
        camera.pixelHeight = 720;
        for (float distance = 50.0f;; distance += 5.0f) {
            camera.position = -math::forward(camera.rotation) * distance;
            camera.farClipPlane = distance * 4.0f;
            bool inside = true;
            for (int corner = 0; corner < 8; ++corner) {
                const float3 p(corner & 1 ? halfWidth : -halfWidth, corner & 2 ? 3.0f : 0.0f,
                               corner & 4 ? halfDepth : -halfDepth);
                const float3 s = camera.WorldToScreenPoint(p);
                inside = inside && s.z > 0 && s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720;
            }
            if (inside) break;
        }
    }
};

void BM_EntityRenderFrame(benchmark::State& state) {
    BenchGpu& gpu = BenchGpu::Get();
    BakedBattle battle(int(state.range(0)));
    battle.camera.targetTexture = gpu.target.get();
    battle.renderer->SetPosing(state.range(1) != 0);
    for (auto _ : state) {
        battle.renderer->Draw(*gpu.renderer, battle.camera, battle.world.Time().ElapsedTime);
        gpu.device->Finish();
    }
    const EntityRenderStats& stats = battle.renderer->LastStats();
    state.counters["entities"] = double(stats.entities);
    state.counters["shapes"] = double(stats.shapes);
    state.counters["far"] = double(stats.far);
    state.counters["drawn"] = double(gpu.renderer->LastFrameStats().instances);
    state.counters["culled"] = double(gpu.renderer->LastFrameStats().culled);
    if (const char* path = std::getenv("ENTITY_RENDER_BENCH_PNG")) {
        std::string error;
        if (!WritePng(path, gpu.device->ReadPixels(gpu.target.get()), error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
}
// Second argument: 1 the figures posed by their clips, 0 drawn at rest (what posing costs).
BENCHMARK(BM_EntityRenderFrame)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond);

// The CPU side alone: tints and the two jobs that write the instance lists (posing the figures).
void BM_EntitySubmit(benchmark::State& state) {
    BenchGpu& gpu = BenchGpu::Get();
    BakedBattle battle(int(state.range(0)));
    battle.camera.targetTexture = gpu.target.get();
    EntityRenderer entities(battle.world.GetEntityManager());
    entities.SetPosing(state.range(1) != 0);
    JobSystem::SetWorkerCount(int(state.range(2)));
    for (auto _ : state) {
        gpu.renderer->BeginFrame(battle.camera);
        battle.renderer->UpdateTints();
        entities.Submit(*gpu.renderer, battle.world.Time().ElapsedTime);
        state.PauseTiming();
        gpu.renderer->EndFrame();
        gpu.device->Finish();
        state.ResumeTiming();
    }
    JobSystem::SetWorkerCount(0);
    state.counters["shapes"] = double(entities.LastStats().shapes);
}
// Third argument: workers (0: one per hardware thread; 1 shows the work itself on a busy machine).
BENCHMARK(BM_EntitySubmit)
    ->Args({2000, 1, 0})
    ->Args({2000, 0, 0})
    ->Args({2000, 1, 1})
    ->Args({2000, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
