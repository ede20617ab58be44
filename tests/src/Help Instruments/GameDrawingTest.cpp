// The game's scenes as a player and a developer see them, drawn offscreen through the game's own
// drawing: the catalogue's stage, the icon studio's files, a scene capture and the spawn panel.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Help Instruments/GameScreenshotRenderer.h"
#include "Help Instruments/SceneScreenshotHandler.h"
#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "Preview/PreviewModelShower.h"
#include "Rendering/BattleRenderer.h"
#include "Spawning/UI/AvailableForSpawnUnitsShower.h"
#include "Spawning/UI/UnitSelector.h"
#include "engine/core/Log.h"
#include "engine/di/SceneInjection.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "src/BattleTestWorld.h"

namespace fs = std::filesystem;
using eng::float4;

namespace {

// Side colours as the light leaves them: the channel of the side clearly above the other two.
bool Blue(float4 c) { return c.b > 0.25f && c.b > 1.4f * c.r && c.b > 1.2f * c.g; }
// Red has to beat both other channels by 1.8 times, so a brown such as (0.5, 0.3, 0.1) does not
// count: 0.5 is below 1.8 x 0.3 = 0.54. The 0.25 floor keeps out dark pixels, where tiny values
// would give large ratios.
bool Red(float4 c) { return c.r > 0.25f && c.r > 1.8f * c.g && c.r > 1.8f * c.b; }

// The centroid stays at 0, 0 when nothing matched, so it means something only together with a
// count above zero.
struct Share {
    int count = 0;
    float x = 0, y = 0;  // centroid, as a fraction of the image (0.5 is the middle)
};
// Sums the coordinates of the matching pixels and divides once at the end. Two hits at x = 1 and x
// = 3 in an image 8 wide give 4 / (2 x 8) = 0.25.
Share Where(const eng::Image& image, const std::function<bool(float4)>& is) {
    Share s;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (is(image.GetPixel(x, y))) {
                ++s.count;
                s.x += float(x);
                s.y += float(y);
            }
    // Without a match the division would be 0 / 0, and the NaN would fail later comparisons in a
    // confusing way.
    if (s.count) {
        s.x /= float(s.count) * float(image.Width());
        s.y /= float(s.count) * float(image.Height());
    }
    return s;
}

// A PNG file as an image, bottom row first like the screen; empty when it cannot be read.
eng::Image ReadPng(const fs::path& path) {
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb expand any PNG to RGBA, so a row is w * 4 bytes whatever the
    // file stores.
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) return {};
    eng::Image image(w, h);
    // The file's first row is the top one, so rows are copied in reverse: with h = 3, row 0 of the
    // image comes from row 2 of the file.
    for (int y = 0; y < h; ++y)
        std::copy_n(data + size_t((h - 1 - y) * w * 4), size_t(w * 4), &image.Bytes()[size_t(y * w * 4)]);
    // The buffer belongs to stb and is released only after its rows have been copied.
    stbi_image_free(data);
    return image;
}

// Members are built in the order they are declared and destroyed in reverse, so the battle world
// and the clock must stay above the runtime, loop and renderer that point at them.
class GameDrawing : public testing::Test {
protected:
    BattleTestWorld w;
    eng::TimeState time;
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{w.content.get(), &w.bakers, &w.world, &time}};
    eng::SceneInjection injection{runtime};
    eng::ScriptedInputSource input;
    eng::GameLoop loop{runtime, &w.world, &eng::Input::Default(), &input};
    eng::GlTestContext& gl = eng::GlTestContext::Get();
    BattleRenderer renderer{w.em, &runtime};
    std::unique_ptr<GameScreenshotRenderer> tools;
    std::unique_ptr<eng::UiSystem> ui;
    fs::path dataDir;
    // Info lines go to the first list and lines of every other level to the second, so an empty
    // `errors` means no warnings either.
    std::vector<std::string> info, errors;

    void SetUp() override {
        REQUIRE_GL(gl);
        // The default world, input, log sink and data folder are shared by the whole process; what
        // was there is kept so that TearDown can put it back.
        previousWorld_ = eng::World::DefaultGameObjectInjectionWorld;
        eng::World::DefaultGameObjectInjectionWorld = &w.world;
        eng::Input::Default() = eng::Input{};
        // The text is copied at once, because setenv below may invalidate the pointer getenv
        // returned.
        if (const char* previous = std::getenv("BATTLE_DATA_DIR")) previousDataDir_ = previous;
        // mkdtemp replaces the six X's in place and returns that same buffer, so it needs a
        // writable string that outlives the call.
        std::string pattern = (fs::temp_directory_path() / "game-drawing-XXXXXX").string();
        dataDir = mkdtemp(pattern.data());
        setenv("BATTLE_DATA_DIR", dataDir.c_str(), 1);
        previousLog_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            (level == eng::LogLevel::Info ? info : errors).emplace_back(line);
        });
        // The time is passed as a function, so a capture can ask for the world's time when it
        // needs it instead of keeping the value from SetUp.
        tools = std::make_unique<GameScreenshotRenderer>(renderer, *gl.renderer, *gl.device,
                                                         [this] { return w.world.Time().ElapsedTime; });
    }
    void TearDown() override {
        // The scene goes first, while the interface, the screenshot renderer and the log sink its
        // scripts may still use are alive.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        ui.reset();
        tools.reset();
        eng::Log::SetSink(previousLog_);
        eng::Input::Default() = eng::Input{};
        eng::World::DefaultGameObjectInjectionWorld = previousWorld_;
        if (previousDataDir_)
            setenv("BATTLE_DATA_DIR", previousDataDir_->c_str(), 1);
        else
            unsetenv("BATTLE_DATA_DIR");
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ignored;
        fs::remove_all(dataDir, ignored);
    }

    // Events go into the first frame only and the others get an empty list, so a key press is
    // delivered once however many frames run.
    void Frame(int frames = 1, std::vector<eng::InputEvent> events = {}) {
        for (int i = 0; i < frames; ++i) {
            input.QueueFrame(i == 0 ? std::move(events) : std::vector<eng::InputEvent>{});
            loop.Frame(1.0 / 60.0);
        }
    }
    // The main camera as the game shows the screen through it: at the screen's size.
    static eng::Camera ScreenCamera() {
        auto* main = dynamic_cast<MainCamera*>(IMainCamera::Main());
        EXPECT_NE(main, nullptr);
        // The size is set on the main camera itself before GetCamera makes the copy that is
        // returned.
        main->pixelWidth = eng::GlTestContext::Get().device->ScreenWidth();
        main->pixelHeight = eng::GlTestContext::Get().device->ScreenHeight();
        return main->GetCamera();
    }
    // The scene through its main camera, rendered into an image of `width` x `height`.
    eng::Image Stage(int width, int height) {
        std::string error;
        auto target = eng::RenderTarget::Create(width, height, error);
        EXPECT_TRUE(target) << error;
        // This is a copy, so pointing it at the local target leaves the game's main camera without
        // a reference to a target that ends with this function.
        eng::Camera camera = ScreenCamera();
        camera.targetTexture = target.get();
        renderer.Draw(*gl.renderer, camera, w.world.Time().ElapsedTime);
        return gl.device->ReadPixels(target.get());
    }
    fs::path Folder() const { return dataDir / "Sprites" / "Screenshots"; }

private:
    eng::World* previousWorld_ = nullptr;
    // Empty optional means the variable was not set, which TearDown restores with unsetenv rather
    // than with an empty value.
    std::optional<std::string> previousDataDir_;
    eng::Log::Sink previousLog_;
};

TEST_F(GameDrawing, TheCatalogueStageShowsTheSelectedUnitInItsSidesColoursInTheMiddle) {
    ASSERT_TRUE(runtime.LoadScene("Preview"));
    Frame(2);
    ASSERT_TRUE(errors.empty()) << errors.front();
    struct Case {
        const char* button;  // none: the unit the screen opens on
        std::function<bool(float4)> side;
        std::function<bool(float4)> otherSide;
    };
    // The second case presses the country button and swaps the two colours, so the same checks run
    // for the other side.
    for (const Case& c : {Case{nullptr, Blue, Red}, Case{"Preview Screen/Countries/Ger", Red, Blue}}) {
        SCOPED_TRACE(c.button ? c.button : "at start");
        if (c.button) {
            ASSERT_NE(runtime.ActiveScene().Find(c.button), nullptr);
            runtime.ActiveScene().Find(c.button)->GetScript<eng::Button>()->Press();
            Frame(2);  // the old model leaves at the end of the frame
        }
        const eng::Image stage = Stage(320, 180);
        const Share unit = Where(stage, c.side);
        // The rifleman stands about a third of the screen's height tall.
        EXPECT_GT(unit.count, 600);
        // The tolerance is about 19 of the 320 columns here and 27 of the 180 rows below.
        EXPECT_NEAR(unit.x, 0.5f, 0.06f);
        EXPECT_NEAR(unit.y, 0.5f, 0.15f);
        // After the switch this also shows that the first side's model is gone and not just
        // covered.
        EXPECT_EQ(Where(stage, c.otherSide).count, 0);
    }
}

TEST_F(GameDrawing, TheIconStudioWritesEachUnitOnATransparentBackground) {
    ASSERT_TRUE(runtime.LoadScene("IconStudio"));
    // One icon may take a frame or more, so the loop waits for the closing log line, but for 60
    // frames at most, so a studio that never finishes fails the test instead of hanging it.
    for (int i = 0; i < 60 && std::find(info.begin(), info.end(), "Screenshots taken!") == info.end(); ++i) Frame();
    ASSERT_NE(std::find(info.begin(), info.end(), "Screenshots taken!"), info.end());
    for (const char* country : {"Usa", "Ger"})
        for (const char* unit : {"Rifleman", "Tank", "AssaultGun", "Bunker"}) {
            const std::string name = std::string(country) + unit;
            SCOPED_TRACE(name);
            const eng::Image icon = ReadPng(Folder() / (name + ".png"));
            ASSERT_EQ(icon.Width(), 256);
            ASSERT_EQ(icon.Height(), 256);
            // Bit 0 of the counter picks the column and bit 1 the row, so corner 2 is (0, 255).
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_EQ(icon.GetPixel(corner & 1 ? 255 : 0, corner & 2 ? 255 : 0).a, 0.0f);
            const Share body = Where(icon, [](float4 c) { return c.a > 0.99f; });
            // An eighth of the icon is 8192 opaque pixels.
            EXPECT_GT(body.count, 256 * 256 / 8) << "the unit fills its icon";
            EXPECT_NEAR(body.x, 0.5f, 0.12f);
            EXPECT_NEAR(body.y, 0.5f, 0.12f);
            EXPECT_GT(Where(icon, std::string(country) == "Usa" ? Blue : Red).count, 500) << "in its side's colour";
        }
}

TEST_F(GameDrawing, TheScreenshotKeyWritesTheFrameAsDrawnUnderItsTimeStampedName) {
    ASSERT_TRUE(runtime.LoadScene("Level1"));
    auto* handler = runtime.ActiveScene().FindObjectOfType<SceneScreenshotHandler>();
    ASSERT_NE(handler, nullptr);
    handler->renderUI = false;
    // A fixed clock makes the file name predictable.
    handler->localTime = [] { return LocalDateTime{2026, 3, 9, 17, 5, 2}; };
    // The key is read before the world moves on, so the file holds the frame the player saw when
    // pressing it: the one drawn last before the key's frame (the figures' clips move every frame).
    eng::Image drawn, seen;
    // Each call first moves the last picture into `seen` and then draws a new one, so after the
    // key's frame `seen` holds the frame before it.
    loop.render = [&] {
        seen = drawn;
        renderer.Draw(*gl.renderer, ScreenCamera(), w.world.Time().ElapsedTime);
        drawn = gl.device->ReadPixels(nullptr);
    };
    Frame(2);
    // Loading may have logged lines of its own; from here on the list holds only what the capture
    // writes.
    info.clear();
    Frame(1, {eng::InputEvent::KeyDown(eng::KeyCode::P)});

    const fs::path expected = Folder() / "Screenshot_2026-03-09_17-05-02.png";
    ASSERT_EQ(info, std::vector<std::string>{"Screenshot saved to: " + (Folder().string() + "/") +
                                             expected.filename().string()});
    const eng::Image capture = ReadPng(expected);
    ASSERT_EQ(capture.Width(), seen.Width());
    ASSERT_EQ(capture.Height(), seen.Height());
    // std::equal reads as many bytes from `seen` as the capture has, which is why both sizes are
    // asserted first.
    EXPECT_TRUE(std::equal(capture.Bytes().begin(), capture.Bytes().end(), seen.Bytes().begin()));
    EXPECT_GT(Where(capture, Red).count, 0) << "the enemy's units placed in advance";
}

TEST_F(GameDrawing, TheSpawnPanelShowsEachUnitsPictureOnItsButton) {
    ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&runtime, gl.device.get()});
    eng::Image screen;
    // The interface is drawn after the world so the buttons lie on top, and the screen is read
    // back once both are there.
    loop.render = [&] {
        renderer.Draw(*gl.renderer, ScreenCamera(), w.world.Time().ElapsedTime);
        ui->Frame();
        screen = gl.device->ReadPixels(nullptr);
    };
    ASSERT_TRUE(runtime.LoadScene("Level1"));
    Frame(2);
    auto* shower = runtime.ActiveScene().FindObjectOfType<AvailableForSpawnUnitsShower>();
    ASSERT_NE(shower, nullptr);
    int buttons = 0;
    for (UnitType kind : {UnitType::Infantry, UnitType::Vehicle, UnitType::DefensiveStructure}) {
        // The panel gets two frames to rebuild its buttons and draw them before their pixels are
        // read.
        shower->SelectUnitType(kind);
        Frame(2);
        for (UnitSelector* button : shower->currentSelectors) {
            ++buttons;
            ASSERT_NE(button->image, nullptr);
            EXPECT_TRUE(button->image->sprite.IsSet());
            const auto rect = ui->ScreenRectOf(button->image->GetGameObject());
            ASSERT_TRUE(rect);
            // A placeholder is one flat colour; the American unit's picture shows it in blue.
            int blue = 0;
            // The button's rectangle is used directly as pixel coordinates of the screen image,
            // and each blue pixel adds one.
            for (int y = int(rect->min.y); y < int(rect->max.y); ++y)
                for (int x = int(rect->min.x); x < int(rect->max.x); ++x) blue += Blue(screen.GetPixel(x, y));
            EXPECT_GT(blue, 2) << "unit " << button->unitId;
        }
    }
    // The total keeps the loops honest: with empty button lists every check inside would be
    // skipped and the test would still pass.
    EXPECT_EQ(buttons, 4);
}

}  // namespace
