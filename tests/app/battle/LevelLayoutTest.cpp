// The levels as a player meets them on common screens: with the interface live, most of every
// zone the player places units on is on the screen and takes a tap, not hidden under a panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleSession.h"
#include "Combat/UnitComponent.h"
#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "Spawning/ECS/SpawnZoneComponent.h"
#include "Spawning/Scripts/SpawningController.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/PhysicsCollider.h"
#include "engine/transforms/TransformComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiSystem.h"

namespace {

struct Screen {
    int width, height;
};

// The parameter is the name of the scene to load. `ui` is declared after `session`, so it is
// destroyed first, while the runtime it points to still exists.
class LevelLayout : public ::testing::TestWithParam<std::string> {
protected:
    BattleSession session{BATTLE_CONTENT_DIR};
    std::unique_ptr<eng::UiSystem> ui;

    void SetUp() override { ASSERT_TRUE(session.LoadContent().empty()); }

    // Starts the level afresh at one screen size. The interface and the camera each keep their own
    // idea of the size, and both must agree or a projected point would not land on the pixel that
    // is tapped.
    void Open(Screen screen) {
        ui.reset();
        eng::UiSystem::Settings settings{&session.Runtime(), nullptr};
        settings.screenWidth = screen.width;
        settings.screenHeight = screen.height;
        ui = std::make_unique<eng::UiSystem>(settings);
        // The hook reads `ui` when it is called, so it draws whichever interface the latest Open
        // made.
        session.Loop().render = [this] { ui->Frame(); };
        ASSERT_TRUE(session.LoadScene(GetParam()));
        auto* camera = dynamic_cast<MainCamera*>(IMainCamera::Main());
        ASSERT_NE(camera, nullptr);
        camera->pixelWidth = screen.width;
        camera->pixelHeight = screen.height;
        for (int i = 0; i < 10; ++i) session.Frame();
    }
    // The hook uses `ui`, which goes before the session does, so it is taken off first.
    void TearDown() override { session.Loop().render = nullptr; }

    // Press and release are queued as separate input frames, and the session then runs one frame
    // for each.
    void Tap(eng::float2 pixel) {
        session.Input().QueueFrame({eng::InputEvent::MouseMove(pixel), eng::InputEvent::MouseButtonDown(0)});
        session.Input().QueueFrame({eng::InputEvent::MouseButtonUp(0)});
        session.Frame();
        session.Frame();
    }
    // Counts units of both sides, including those the level starts with, so callers compare before
    // and after.
    int Units() { return eng::QueryBuilder().WithAll<UnitComponent>().Build(session.Entities()).CalculateEntityCount(); }
};

TEST_P(LevelLayout, MostOfEveryZoneTakesATapOnCommonScreens) {
    const Screen screens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}};
    for (const Screen screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        Open(screen);
        // A failed ASSERT inside Open leaves only Open, so the test has to stop itself here.
        if (HasFatalFailure()) return;
        eng::Scene& scene = session.Runtime().ActiveScene();

        // The first unit button of the spawn panel, pressed as a player would.
        const eng::GameObject* units = scene.Find("HUD/Preparation Canvas/Spawn Panel/Units");
        ASSERT_NE(units, nullptr);
        ASSERT_FALSE(units->Children().empty());
        const std::optional<eng::UiRect> button = ui->ScreenRectOf(*units->Children().front());
        ASSERT_TRUE(button.has_value());
        Tap(button->Centre());

        auto* controller = scene.FindObjectOfType<SpawningController>();
        ASSERT_NE(controller, nullptr);
        const IMainCamera* camera = IMainCamera::Main();
        // The zones as the taps meet them: their entities' boxes.
        eng::EntityManager& em = session.Entities();
        const std::vector<eng::Entity> zones =
            eng::QueryBuilder().WithAll<SpawnZoneComponent, eng::PhysicsCollider, eng::LocalToWorld>().Build(em).ToEntityArray();
        ASSERT_FALSE(zones.empty());
        for (const eng::Entity zone : zones) {
            // Only the first shape is used, and the entity's rotation and scale are left out of
            // the box's centre and size.
            const eng::ColliderShape& box = em.GetComponentData<eng::PhysicsCollider>(zone).Shapes[0];
            const eng::float3 centre = em.GetComponentData<eng::LocalToWorld>(zone).Position() + box.Center;
            const eng::float3 size = box.HalfExtents * 2.0f;
            SCOPED_TRACE("zone at " + std::to_string(centre.x) + ", " + std::to_string(centre.z));
            // A grid over the zone, each point at the middle of its cell.
            const int columns = 8, rows = 5;
            int taps = 0, placed = 0;
            for (int i = 0; i < columns; ++i)
                for (int j = 0; j < rows; ++j) {
                    // Cell middles keep the points off the zone's edges: for columns, i = 0 gives
                    // 0.5 / 8 - 0.5 = -0.4375 of the width and i = 7 gives +0.4375. Rows run from
                    // -0.4 to +0.4 of the depth.
                    const eng::float3 point = centre + eng::float3(size.x * ((i + 0.5f) / columns - 0.5f), 0.0f,
                                                                   size.z * ((j + 0.5f) / rows - 0.5f));
                    const eng::float3 pixel = camera->WorldToScreenPoint(point);
                    // Counted before the visibility check, so a point off the screen weighs
                    // against the zone just like a tap that a panel swallows.
                    ++taps;
                    if (pixel.z <= 0 || pixel.x < 0 || pixel.y < 0 || pixel.x >= screen.width || pixel.y >= screen.height)
                        continue;
                    const int before = Units();
                    Tap({pixel.x, pixel.y});
                    if (Units() > before) ++placed;
                    // Each tap starts from a cleared field, so a unit placed earlier cannot stand
                    // in the way of the next.
                    controller->ClearAll();
                    // The physics world forgets the removed unit at its next rebuild.
                    session.Frame();
                }
            // Whole-number form of nine tenths: with 8 x 5 = 40 taps, at least 36 must place a
            // unit.
            EXPECT_GE(placed * 10, taps * 9) << placed << " of " << taps << " taps placed a unit";
        }
    }
}

// Each name gives a separate run of the test, covering all four screen sizes.
INSTANTIATE_TEST_SUITE_P(Levels, LevelLayout, ::testing::Values("Level1", "Sandbox"));

}  // namespace
