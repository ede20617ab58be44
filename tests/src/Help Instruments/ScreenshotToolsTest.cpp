/*
 * Checks the icon tool and the scene capture from the frame that triggers them to the PNG on disk,
 * using a drawing made of plain boxes. The fixture runs scenes through a game loop with scripted
 * input and a temporary data folder, and the tests compare log lines, recorded draw calls and file
 * pixels. The current drawing, log sink, input and data folder variable are process-wide, so they
 * are set before a scene starts and undone after it has gone. The scene capture tests add a render
 * slot that draws the frame and a small interface, which tells a capture made during the updates
 * from one that waits for the finished screen. Time formatting, blending and the studio's content
 * are checked without a running scene.
 */
#include <gtest/gtest.h>
#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"
#include "Help Instruments/HelpInstruments.h"
#include "Help Instruments/IScreenshotRenderer.h"
#include "Help Instruments/LocalDateTime.h"
#include "Help Instruments/PrefabScreenshot.h"
#include "Help Instruments/SceneScreenshotHandler.h"
#include "engine/core/AppPaths.h"
#include "engine/core/Log.h"
#include "engine/core/TimeState.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/Image.h"
#include "engine/render/LodGroup.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/Canvas.h"

namespace fs = std::filesystem;
using eng::float3;
using eng::float4;

namespace {

// A box the test drawing shows while its object is active, optionally with a LOD group.
class TestModel : public eng::Script {
public:
    float4 colour{1, 1, 1, 1};
    // Left empty, the object counts as having no LOD group, and LodGroupOf answers null for it.
    std::optional<eng::LodGroup> lod;
};

// Draws every active test model as a 2-unit box through the shared GL test context, and notes
// what each call drew.
class TestDrawing : public IScreenshotRenderer {
public:
    // One record per Render call, whether it came from a tool or from the frame's own drawing, so
    // tests that count calls must know which of the two ran.
    struct Call {
        float fieldOfView = 0;
        int width = 0;  // of the target; 0 for the screen
        int height = 0;
        std::vector<std::string> drawn;
    };

    // Must be set before the first Render, which walks the active scene; the fixture does it
    // before making this drawing current.
    eng::SceneRuntime* runtime = nullptr;
    // The tools receive a pointer to this very camera, so a field of view they change can be read
    // back here afterwards.
    eng::Camera main;
    std::vector<Call> calls;

    TestDrawing() {
        // Ten units back from the origin, where a model without a position of its own sits in the
        // middle of the view.
        main.position = {0, 0, -10};
        main.fieldOfView = 60;
        main.pixelWidth = 160;
        main.pixelHeight = 120;
    }

    eng::Camera* MainCamera() override { return &main; }
    void Render(const eng::Camera& camera) override {
        eng::ShapeRenderer& shapes = *eng::GlTestContext::Get().renderer;
        Call call{camera.fieldOfView, camera.targetTexture ? camera.targetTexture->Width() : 0,
                  camera.targetTexture ? camera.targetTexture->Height() : 0, {}};
        std::vector<eng::ShapeInstance> boxes;
        // Models on inactive objects are left out of this search, which is how an icon can show
        // one unit while its siblings share the same parent.
        for (const auto& root : runtime->ActiveScene().Roots())
            for (TestModel* m : root->GetScriptsInChildren<TestModel>()) {
                // Only the object's position is used; its rotation and scale do not change the
                // box.
                boxes.push_back({eng::math::trs(m->GetTransform().GetPosition(), eng::math::identity(), 2.0f), m->colour});
                call.drawn.push_back(m->GetGameObject().name);
            }
        shapes.BeginFrame(camera);
        shapes.DrawInstances(eng::ShapeKind::Box, boxes);
        shapes.EndFrame();
        calls.push_back(call);
    }
    eng::LodGroup* LodGroupOf(const eng::GameObject& object) override {
        TestModel* m = object.GetScript<TestModel>();
        return m && m->lod ? &*m->lod : nullptr;
    }
    eng::GraphicsDevice& Device() override { return *eng::GlTestContext::Get().device; }
};

// The pixels stay in the file's row order, and Pixel turns the row round on access.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first, as the file stores it
    // Bottom-left origin, like the screen.
    float4 Pixel(int x, int y) const {
        // In a file 160 x 120, Pixel(50, 80) reads row 120 - 1 - 80 = 39 from the top, at byte (39
        // * 160 + 50) * 4 = 25160.
        const uint8_t* p = &rgba[size_t(((height - 1 - y) * width + x) * 4)];
        return float4(p[0], p[1], p[2], p[3]) / 255.0f;
    }
};

// An unreadable or absent file gives nullopt, so a test can assert on it before touching any
// pixel.
std::optional<Png> ReadPng(const fs::path& path) {
    int w = 0, h = 0, channels = 0;
    // Forcing 4 channels keeps Pixel's offsets right for files stored without alpha as well.
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) return std::nullopt;
    Png png{w, h, std::vector<uint8_t>(data, data + size_t(w * h * 4))};
    stbi_image_free(data);
    return png;
}

// A running scene with the test drawing, a data folder of its own, and the log captured.
class ScreenshotTools : public ::testing::Test {
protected:
    eng::TimeState time;
    eng::World world{"screenshot test"};
    // The two null settings are the content database and the bakers: these scenes are built in
    // code and load nothing.
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{nullptr, nullptr, &world, &time}};
    eng::ScriptedInputSource input;
    eng::GameLoop loop{runtime, &world, &eng::Input::Default(), &input};
    // Made current in the constructor and withdrawn in the destructor's body, which runs before
    // this member is destroyed.
    TestDrawing drawing;
    fs::path dataDir;
    std::optional<std::string> previousDataDir;
    std::vector<std::string> info;
    std::vector<std::string> errors;
    eng::Log::Sink previousLog;

    ScreenshotTools() {
        // Copied into a string because the setenv below may invalidate what getenv returned.
        if (const char* previous = std::getenv("BATTLE_DATA_DIR")) previousDataDir = previous;
        std::string pattern = (fs::temp_directory_path() / "screenshots-XXXXXX").string();
        // mkdtemp fills in the X's inside `pattern` and returns a pointer into it; the path takes
        // a copy.
        dataDir = mkdtemp(pattern.data());
        setenv("BATTLE_DATA_DIR", dataDir.c_str(), 1);
        eng::Input::Default() = eng::Input{};
        drawing.runtime = &runtime;
        IScreenshotRenderer::SetCurrent(&drawing);
        previousLog = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            (level == eng::LogLevel::Info ? info : errors).emplace_back(line);
        });
    }
    ~ScreenshotTools() override {
        // The old scene is dropped while the drawing and the log sink are still in place for its
        // scripts.
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        eng::Log::SetSink(previousLog);
        IScreenshotRenderer::SetCurrent(nullptr);
        eng::Input::Default() = eng::Input{};
        if (previousDataDir)
            setenv("BATTLE_DATA_DIR", previousDataDir->c_str(), 1);
        else
            unsetenv("BATTLE_DATA_DIR");
        std::error_code ignored;
        fs::remove_all(dataDir, ignored);
    }

    void SetUp() override { REQUIRE_GL(eng::GlTestContext::Get()); }

    // Runs one frame of a sixtieth of a second with these events. A key pressed here stays down
    // until a later frame sends its KeyUp, so a second press needs a release in between.
    void Frame(std::vector<eng::InputEvent> events = {}) {
        input.QueueFrame(std::move(events));
        loop.Frame(1.0 / 60.0);
    }
    fs::path Folder() const { return dataDir / "Sprites" / "Screenshots"; }
    // The folder may not exist yet, which counts as no files. The names are sorted because a
    // directory is listed in no fixed order.
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        if (fs::exists(Folder()))
            for (const auto& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The model gets a LOD group of two levels only when a size is given; the size is what the
    // icon tool's zoom depends on.
    static TestModel& AddModel(eng::Scene& scene, const char* name, float4 colour, eng::GameObject* parent,
                               std::optional<float> lodSize = std::nullopt) {
        TestModel& m = scene.CreateObject(name, parent).AddScript<TestModel>();
        m.colour = colour;
        if (lodSize) {
            m.lod = eng::LodGroup{};
            m.lod->levels = {{0.5f}, {0.1f}};
            m.lod->size = *lodSize;
        }
        return m;
    }
    // The screen as the frame left it.
    static eng::Image Screen() { return eng::GlTestContext::Get().device->ReadPixels(nullptr); }
};

// One channel is nine times the other two, so Dominant can still tell the colours apart after
// shading.
constexpr float4 Red{0.9f, 0.1f, 0.1f, 1}, Green{0.1f, 0.9f, 0.1f, 1}, Blue{0.1f, 0.1f, 0.9f, 1};

// Which of red, green and blue a lit pixel leans to.
int Dominant(float4 c) { return c.r > c.g && c.r > c.b ? 0 : c.g > c.b ? 1 : 2; }

TEST_F(ScreenshotTools, EachUnitIsRenderedAloneIntoAnIconNamedAfterIt) {
    auto scene = std::make_unique<eng::Scene>("Icons");
    eng::GameObject& studio = scene->CreateObject("Icon Studio");
    // Not in the tool's unit list: it shows that the pinning of LOD levels reaches the whole
    // studio and not just the units.
    TestModel& light = AddModel(*scene, "Stage Prop", {1, 1, 1, 1}, &studio, 1.0f);
    light.GetGameObject().SetActive(false);  // inactive groups are pinned too
    light.GetTransform().localPosition = {0, 50, 0};
    TestModel& tank = AddModel(*scene, "Tank", Red, &studio, 1.5f);
    TestModel& rifleman = AddModel(*scene, "Rifleman", Green, &studio);
    TestModel& bunker = AddModel(*scene, "Bunker", Blue, &studio, 0.5f);
    auto& tool = studio.AddScript<PrefabScreenshot>();
    tool.units = {&tank.GetGameObject(), &rifleman.GetGameObject(), &bunker.GetGameObject()};
    tool.imageWidth = 32;
    tool.imageHeight = 24;
    tool.fieldOfViewZoomCoef = 0.5f;
    // Moving the pointer hands over the scene but leaves its objects where they are, so the
    // references taken above stay valid.
    runtime.ReplaceScene(std::move(scene));

    int frames = 0;
    // Ten frames is a ceiling, so a tool that never reports the end fails the count below instead
    // of looping for ever.
    while (std::find(info.begin(), info.end(), "Screenshots taken!") == info.end() && frames < 10) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "one icon at the end of each frame";
    EXPECT_EQ(info, std::vector<std::string>{"Screenshots taken!"});
    EXPECT_TRUE(errors.empty()) << errors.front();

    EXPECT_FLOAT_EQ(tool.defaultFov, 60);
    ASSERT_EQ(drawing.calls.size(), 3u);
    // With a LOD group the angle is default x coefficient x size: 60 x 0.5 x 1.5 = 45 for the tank
    // and 60 x 0.5 x 0.5 = 15 for the bunker. The rifleman has no group and keeps 60, which also
    // shows that the tank's zoom is not carried over.
    const std::vector<std::pair<std::string, float>> expected = {{"Tank", 45}, {"Rifleman", 60}, {"Bunker", 15}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, fov] = expected[i];
        // A list of exactly one name means the other units were inactive during this call.
        EXPECT_EQ(drawing.calls[i].drawn, std::vector<std::string>{name});
        EXPECT_FLOAT_EQ(drawing.calls[i].fieldOfView, fov) << name;
        EXPECT_EQ(drawing.calls[i].width, 32);
        EXPECT_EQ(drawing.calls[i].height, 24);
        const std::optional<Png> icon = ReadPng(Folder() / (name + ".png"));
        ASSERT_TRUE(icon) << name;
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->height, 24);
        // The units are red, green and blue in list order, so Dominant's answer equals the index.
        EXPECT_EQ(Dominant(icon->Pixel(16, 12)), int(i)) << name << " in the middle of its icon";
    }
    // Alphabetical because FilesInFolder sorts; the order of the units does not matter here.
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Bunker.png", "Rifleman.png", "Tank.png"}));

    // The tool leaves each unit inactive once its icon is taken.
    for (TestModel* m : {&tank, &rifleman, &bunker}) EXPECT_FALSE(m->GetGameObject().ActiveSelf());
    EXPECT_EQ(light.lod->forcedLevel, 0);
    EXPECT_EQ(tank.lod->forcedLevel, 0);
    EXPECT_EQ(bunker.lod->forcedLevel, 0);
    EXPECT_FLOAT_EQ(drawing.main.fieldOfView, 15) << "left at the last model's";
    // The camera must not keep pointing at the tool's render target once the icons are done.
    EXPECT_EQ(drawing.main.targetTexture, nullptr);
}

TEST_F(ScreenshotTools, AnEmptyUnitListIsDoneAtOnceAndWritesNothing) {
    auto scene = std::make_unique<eng::Scene>("Icons");
    scene->CreateObject("Icon Studio").AddScript<PrefabScreenshot>().imageWidth = 32;
    runtime.ReplaceScene(std::move(scene));
    // One frame is enough: with no unit to wait for, the closing line comes at once and the camera
    // is not used.
    Frame();
    EXPECT_EQ(info, std::vector<std::string>{"Screenshots taken!"});
    EXPECT_TRUE(drawing.calls.empty());
    EXPECT_TRUE(FilesInFolder().empty());
}

// An object name must not lead the icon out of the screenshots folder: it is refused with an
// error line, nothing is written elsewhere, and the other icons are still taken.
TEST_F(ScreenshotTools, AnIconNameLeadingOutOfTheFolderIsRefused) {
    auto scene = std::make_unique<eng::Scene>("Icons");
    eng::GameObject& studio = scene->CreateObject("Icon Studio");
    // The name is joined to the folder with '.png' added, so this one would land in Sprites, one
    // level up.
    TestModel& sneaky = AddModel(*scene, "../x", Red, &studio);
    // Four steps up from Sprites/Screenshots pass Sprites, the data folder and the temporary
    // directory and end in the directory above that, which is where the check below looks.
    TestModel& far = AddModel(*scene, "../../../../outside", Red, &studio);
    TestModel& fine = AddModel(*scene, "Tank", Green, &studio);
    auto& tool = studio.AddScript<PrefabScreenshot>();
    tool.units = {&sneaky.GetGameObject(), &far.GetGameObject(), &fine.GetGameObject()};
    tool.imageWidth = 16;
    tool.imageHeight = 16;
    runtime.ReplaceScene(std::move(scene));
    // One icon per frame makes three for the units, with one frame to spare.
    for (int i = 0; i < 4; ++i) Frame();

    ASSERT_EQ(errors.size(), 2u);
    const std::string folder = dataDir.string() + "/Sprites/Screenshots/";
    // The message shows the path as it was joined, with its '..' parts unresolved.
    EXPECT_EQ(errors[0], "Screenshot not saved to '" + folder + "../x.png': it is outside '" + folder + "'");
    EXPECT_EQ(errors[1],
              "Screenshot not saved to '" + folder + "../../../../outside.png': it is outside '" + folder + "'");
    EXPECT_FALSE(fs::exists(dataDir / "Sprites" / "x.png"));
    EXPECT_FALSE(fs::exists(dataDir.parent_path().parent_path() / "outside.png"));
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"Tank.png"});
    EXPECT_EQ(info, std::vector<std::string>{"Screenshots taken!"});
}

// The cases cover padding to two digits, the last second of a year, midnight as 00 rather than 24,
// and a year of three digits padded to four.
TEST(LocalDateTimeTest, FormatsYearMonthDayAndTheTwentyFourHourClock) {
    struct Case {
        LocalDateTime time;
        const char* text;
    };
    for (const Case& c : {Case{{2024, 3, 9, 7, 5, 2}, "2024-03-09_07-05-02"},
                          Case{{2023, 12, 31, 23, 59, 59}, "2023-12-31_23-59-59"},
                          Case{{2025, 1, 1, 0, 0, 0}, "2025-01-01_00-00-00"},
                          Case{{999, 6, 15, 13, 30, 45}, "0999-06-15_13-30-45"}})
        EXPECT_EQ(c.time.Format(), c.text);
}

// The blend is screen x a + capture x (1 - a), with a the screen's alpha, applied to all four
// channels.
TEST(BlendScreenOverTest, TheScreensAlphaChoosesBetweenItAndTheCapture) {
    struct Case {
        const char* name;
        float4 capture;
        float4 screen;
        float4 expected;
    };
    const float half = 128.0f / 255.0f;  // the nearest byte to one half
    // In the third case red is 1 x 0.5 + 0 x 0.5 = 0.5, and alpha is 0.5 x 0.5 + 1 x 0.5 = 0.75.
    // In the last the capture is empty, so alpha ends as about 0.5 x 0.5 = 0.25.
    const std::vector<Case> cases = {
        {"alpha 1 takes the screen", {0.2f, 0.4f, 0.6f, 1}, {1, 0, 0.8f, 1}, {1, 0, 0.8f, 1}},
        {"alpha 0 keeps the capture", {0.2f, 0.4f, 0.6f, 1}, {1, 0, 0.8f, 0}, {0.2f, 0.4f, 0.6f, 1}},
        {"alpha one half gives the mean", {0, 1, 0.2f, 1}, {1, 0, 0.6f, half}, {0.5f, 0.5f, 0.4f, 0.75f}},
        {"alpha is blended too", {0, 0, 0, 0}, {1, 1, 1, half}, {half, half, half, half * half}},
    };
    for (const Case& c : cases) {
        eng::Image capture(3, 2), screen(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                capture.SetPixel(x, y, c.capture);
                screen.SetPixel(x, y, c.screen);
            }
        // The result is written into the first image; the screen is only read.
        SceneScreenshotHandler::BlendScreenOver(capture, screen);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(capture.GetPixel(x, y)[k], c.expected[k], 1.5f / 255.0f) << c.name;
    }
}

// The scene capture: a green box up and left of the middle of the view. The render slot draws
// each frame offscreen and copies it to the screen, then draws an "interface" of two
// rectangles: opaque yellow, and magenta with alpha 0. (The frame is not drawn onto the screen
// directly: software GL then loses cast shapes drawn offscreen afterwards.)
class SceneCapture : public ScreenshotTools {
protected:
    // Both pointers refer to objects owned by the scene, so they hold only until the next Start
    // replaces it.
    SceneScreenshotHandler* handler = nullptr;
    TestModel* box = nullptr;
    // Read again at every DrawFrame, so a test can switch the interface on or off between two
    // frames.
    bool drawInterface = true;
    const LocalDateTime fixedTime{2024, 3, 9, 7, 5, 2};
    // Each frame is drawn here before it is copied to the screen. It has to outlive the frames
    // that use it, so TearDown releases it.
    std::unique_ptr<eng::RenderTarget> frame;

    // Lower left corners and the common side, in pixels from the bottom left. The opaque rectangle
    // covers 10 to 29 both ways, the clear one 120 to 139 by 80 to 99, so they do not touch each
    // other or the box.
    static constexpr int OpaqueX = 10, OpaqueY = 10, ClearX = 120, ClearY = 80, Size = 20;

    // The scene's canvas: none, or one of the two render modes.
    std::optional<eng::RenderMode> canvasMode = eng::RenderMode::ScreenSpaceOverlay;

    // Builds the scene, sets the handler's options while it is not running yet, and then runs one
    // frame so that the scripts start. A complaint about the canvas is therefore already in
    // `errors` when this returns.
    void Start(bool renderUI) {
        std::string error;
        frame = eng::RenderTarget::Create(160, 120, error);
        ASSERT_TRUE(frame) << error;
        auto scene = std::make_unique<eng::Scene>("Battle");
        box = &AddModel(*scene, "Box", Green, nullptr);
        // At the box's distance of 10 the 60 degree view is about 11.5 units high, or 10.4 pixels
        // per unit on 120 rows. The centre falls near (80 - 31, 60 + 21) = (49, 81), which is why
        // the tests sample (50, 80).
        box->GetTransform().localPosition = {-3, 2, 0};
        if (canvasMode) scene->CreateObject("Canvas").AddScript<eng::Canvas>().renderMode = *canvasMode;
        handler = &scene->CreateObject("Screenshots").AddScript<SceneScreenshotHandler>();
        handler->renderUI = renderUI;
        handler->localTime = [this] { return fixedTime; };
        loop.render = [this] { DrawFrame(); };
        runtime.ReplaceScene(std::move(scene));
        Frame();
    }
    void DrawFrame() {
        // A copy, so the tools never find this target on the main camera.
        eng::Camera camera = drawing.main;
        camera.targetTexture = frame.get();
        drawing.Render(camera);
        // Source and destination have the same size and the filter is nearest, so the copy changes
        // no pixel. The draw binding stays on the screen, where the clears below must land.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame->Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 160, 120, 0, 0, 160, 120, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        if (!drawInterface) return;
        // A clear ignores geometry but respects the scissor box, which makes it a plain way to
        // fill a rectangle with exact bytes, alpha included.
        glEnable(GL_SCISSOR_TEST);
        glScissor(OpaqueX, OpaqueY, Size, Size);
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(ClearX, ClearY, Size, Size);
        glClearColor(1, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on, the scissor would clip the clears and draws of later frames to the last
        // rectangle.
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override {
        // Test bodies put lambdas here that refer to their own locals and to `frame`, so the slot
        // is emptied once those are gone.
        loop.render = nullptr;
        frame.reset();
    }

    std::string ExpectedPath() const { return dataDir.string() + "/Sprites/Screenshots/Screenshot_2024-03-09_07-05-02.png"; }
    // The scene alone, rendered offscreen the way the capture is.
    eng::Image SceneAlone() {
        std::string error;
        auto target = eng::RenderTarget::Create(160, 120, error);
        eng::Camera camera = drawing.main;
        camera.targetTexture = target.get();
        drawing.Render(camera);
        return eng::GlTestContext::Get().device->ReadPixels(target.get());
    }
    // The far edges are excluded, as glScissor has it: with a corner at 10 and a side of 20,
    // column 29 is in and column 30 is out.
    static bool InRect(int x, int y, int rx, int ry) { return x >= rx && x < rx + Size && y >= ry && y < ry + Size; }
};

TEST_F(SceneCapture, WithoutTheInterfaceTheFileHoldsTheRenderedFrameAndIsWrittenInTheKeysFrame) {
    drawInterface = false;
    Start(false);
    EXPECT_TRUE(errors.empty());
    // Start has already drawn a frame, so the records are compared from this point on.
    const size_t callsBefore = drawing.calls.size();
    bool writtenInUpdate = false;
    // The render slot runs after the frame's updates: the file must already be there.
    loop.render = [&] {
        writtenInUpdate = fs::exists(ExpectedPath());
        DrawFrame();
    };
    // Nothing has to be added from the finished screen, so the handler can write the file during
    // the updates.
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    EXPECT_TRUE(writtenInUpdate);
    EXPECT_EQ(info, std::vector<std::string>{"Screenshot saved to: " + ExpectedPath()});
    ASSERT_EQ(drawing.calls.size(), callsBefore + 2);  // the capture, then the frame
    // The capture comes before the frame's own drawing, and its target has the main camera's pixel
    // size.
    EXPECT_EQ(drawing.calls[callsBefore].width, 160);
    EXPECT_EQ(drawing.calls[callsBefore].height, 120);

    const eng::Image screen = Screen();
    const std::optional<Png> file = ReadPng(ExpectedPath());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->width, screen.Width());
    ASSERT_EQ(file->height, screen.Height());
    int different = 0;
    // Pixel for pixel with no tolerance: the capture and the frame draw the same scene through the
    // same view, so not one may differ.
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x)
            if (file->Pixel(x, y) != screen.GetPixel(x, y)) ++different;
    EXPECT_EQ(different, 0);
    EXPECT_EQ(Dominant(file->Pixel(50, 80)), 1) << "the box, up and left";
    EXPECT_EQ(Dominant(file->Pixel(110, 40)), 2) << "the sky, down and right";
}

TEST_F(SceneCapture, WithTheInterfaceTheFinishedScreenIsBlendedOverByItsAlpha) {
    // Off while the scene starts, so no earlier frame has shown the interface when the key comes.
    drawInterface = false;
    Start(true);
    EXPECT_TRUE(errors.empty());
    // The interface appears in the frame of the key: only the finished screen of that frame has it.
    drawInterface = true;
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    ASSERT_EQ(info, std::vector<std::string>{"Screenshot saved to: " + ExpectedPath()});

    // Nothing in this scene moves, so a picture taken after the key's frame still matches what was
    // captured.
    const eng::Image scene = SceneAlone();
    const std::optional<Png> file = ReadPng(ExpectedPath());
    ASSERT_TRUE(file);
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            // Opaque interface: its colour; transparent interface: the scene; elsewhere the
            // screen is opaque scene.
            const float4 expected = InRect(x, y, OpaqueX, OpaqueY) ? float4(1, 1, 0, 1) : scene.GetPixel(x, y);
            if (file->Pixel(x, y) != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(file->Pixel(OpaqueX + 5, OpaqueY + 5), float4(1, 1, 0, 1));
    // The magenta rectangle has alpha 0 on the screen, so its colour must not reach the file.
    EXPECT_NE(file->Pixel(ClearX + 5, ClearY + 5), float4(1, 0, 1, 0));
}

TEST_F(SceneCapture, WithoutAnOverlayCanvasTheToolSaysSoAndLeavesTheInterfaceOut) {
    // A canvas in camera space is treated like no canvas at all: only the overlay mode has an
    // interface to blend in.
    for (std::optional<eng::RenderMode> mode : {std::optional<eng::RenderMode>{}, std::optional{eng::RenderMode::ScreenSpaceCamera}}) {
        SCOPED_TRACE(mode ? "a camera-space canvas" : "no canvas");
        // The fixture lives through both rounds, so the first round's message must go before the
        // second is compared.
        errors.clear();
        canvasMode = mode;
        Start(true);
        // Logged when the handler starts, before any key is pressed. The text says that the UI
        // canvas was not found or is not set to the overlay mode.
        EXPECT_EQ(errors, std::vector<std::string>{"UI Canvas не найден или не настроен на 'Screen Space - Overlay'."});
        bool writtenInUpdate = false;
        loop.render = [&] {
            writtenInUpdate = fs::exists(ExpectedPath());
            DrawFrame();
        };
        Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
        // Even with renderUI set there is no interface to wait for, so the file is already there
        // when the frame is drawn.
        EXPECT_TRUE(writtenInUpdate);
        const std::optional<Png> file = ReadPng(ExpectedPath());
        ASSERT_TRUE(file);
        // The sample lies inside the opaque yellow rectangle, so a file that took in the interface
        // would show it here.
        EXPECT_EQ(file->Pixel(OpaqueX + 5, OpaqueY + 5), SceneAlone().GetPixel(OpaqueX + 5, OpaqueY + 5));
        // Releasing the key lets the next round press it afresh, and deleting the file keeps that
        // round's check from finding this one's.
        Frame({eng::InputEvent::KeyUp(eng::KeyCode::P)});
        fs::remove(ExpectedPath());
    }
}

TEST_F(SceneCapture, ACanvasGoneSinceStartLeavesTheInterfaceOut) {
    Start(true);
    // The canvas was there when the handler started, so the handler has to look again when the key
    // comes. The frame that follows lets the destruction take effect.
    runtime.Destroy(*runtime.ActiveScene().Find("Canvas"));
    Frame();
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    const std::optional<Png> file = ReadPng(ExpectedPath());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Pixel(OpaqueX + 5, OpaqueY + 5), SceneAlone().GetPixel(OpaqueX + 5, OpaqueY + 5));
}

TEST_F(SceneCapture, OnlyTheConfiguredKeyCapturesAndTheCameraCopyIsTakenAtStart) {
    Start(false);
    handler->screenshotKey = eng::KeyCode::F12;
    // The handler made this child when it started; it stays inactive before and after a capture.
    eng::GameObject* cameraObject = runtime.ActiveScene().Find("Screenshots")->FindChild("ScreenshotCamera");
    ASSERT_NE(cameraObject, nullptr);
    EXPECT_FALSE(cameraObject->ActiveSelf());

    drawing.main.fieldOfView = 20;  // a lens change after start does not reach the captures
    drawing.main.position = {0, 1, -12};  // a move does
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    EXPECT_FALSE(fs::exists(ExpectedPath()));
    const size_t callsBefore = drawing.calls.size();
    // P is released and F12 pressed in the same frame. The capture is made during the updates, so
    // its record comes first, at index `callsBefore`.
    Frame({eng::InputEvent::KeyUp(eng::KeyCode::P), eng::InputEvent::KeyDown(eng::KeyCode::F12)});
    EXPECT_TRUE(fs::exists(ExpectedPath()));
    // The main camera is at 20 by now, so 60 can only come from the copy taken at the start.
    EXPECT_FLOAT_EQ(drawing.calls[callsBefore].fieldOfView, 60);
    EXPECT_EQ(handler->screenshotCamera.position, float3(0, 1, -12));
    EXPECT_FALSE(cameraObject->ActiveSelf());
}

TEST_F(SceneCapture, TwoCapturesInOneSecondShareTheNameAndTheLaterOneStays) {
    drawInterface = false;
    Start(false);
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    // The only difference between the two captures, so the colour in the file tells which of them
    // it holds.
    box->colour = Red;
    // Without this release the next KeyDown would not be a new press.
    Frame({eng::InputEvent::KeyUp(eng::KeyCode::P)});
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    // Both captures report success under the same path, since the fixed clock gives them the same
    // second; the folder then holds one file.
    EXPECT_EQ(info, (std::vector<std::string>{"Screenshot saved to: " + ExpectedPath(), "Screenshot saved to: " + ExpectedPath()}));
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"Screenshot_2024-03-09_07-05-02.png"});
    const std::optional<Png> file = ReadPng(ExpectedPath());
    ASSERT_TRUE(file);
    EXPECT_EQ(Dominant(file->Pixel(50, 80)), 0) << "the red box of the second capture";
}

TEST_F(SceneCapture, AFailedWriteIsAnErrorLineAndNoSavedLine) {
    drawInterface = false;
    Start(false);
    // A file where the folder should be: the write cannot succeed.
    std::ofstream(dataDir / "Sprites") << "not a folder";
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    EXPECT_TRUE(info.empty());
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 is a prefix test. The rest of the line is the reason, which is not
    // compared because its wording may differ between systems.
    EXPECT_EQ(errors[0].rfind("Screenshot not saved to '" + ExpectedPath() + "': ", 0), 0u) << errors[0];
}

// The capture tool sits in the game's scenes, which also run headless: there it keeps quiet.
TEST_F(ScreenshotTools, WithoutADrawingTheToolsTakeNothingAndOnlyTheIconStudioSaysSo) {
    // Takes back the drawing the fixture's constructor set, before the scene and its scripts
    // start.
    IScreenshotRenderer::SetCurrent(nullptr);
    auto scene = std::make_unique<eng::Scene>("Headless");
    scene->CreateObject("Screenshots").AddScript<SceneScreenshotHandler>();
    scene->CreateObject("Icons").AddScript<PrefabScreenshot>();
    runtime.ReplaceScene(std::move(scene));
    Frame();
    Frame({eng::InputEvent::KeyDown(eng::KeyCode::P)});
    // The single line comes from the icon studio at its start; the key press in the second frame
    // adds nothing.
    EXPECT_EQ(errors, (std::vector<std::string>{"PrefabScreenshot on 'Icons': nothing draws the scene, no icons taken"}));
    EXPECT_TRUE(info.empty());
    EXPECT_TRUE(FilesInFolder().empty());
}

// The developer scene with the tools loads with the game's and the tools' registrations, and its
// key is the one named in the file.
TEST(HelpInstrumentsContent, TheIconStudioSceneLoads) {
    eng::ScriptRegistry registry;
    RegisterGameScripts(registry);
    RegisterHelpInstrumentsScripts(registry);
    eng::ContentDatabase content(registry, BATTLE_CONTENT_DIR);
    (void)content.LoadTemplates();
    std::vector<eng::ContentError> errors;
    std::unique_ptr<eng::Scene> scene = content.LoadScene("IconStudio", errors);
    // Loading errors are joined into one text, so a scene that fails to load prints all of them
    // with the assertion.
    std::string text;
    for (const auto& e : errors) text += e.ToString() + "\n";
    ASSERT_TRUE(scene) << text;
    const PrefabScreenshot* icons = scene->FindObjectOfType<PrefabScreenshot>(true);
    ASSERT_NE(icons, nullptr);
    EXPECT_FALSE(icons->units.empty());
    // A null entry would mean that a reference in the scene did not lead to an object.
    for (const eng::GameObject* unit : icons->units) EXPECT_NE(unit, nullptr);
    const SceneScreenshotHandler* capture = scene->FindObjectOfType<SceneScreenshotHandler>(true);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->screenshotKey, eng::KeyCode::P);
}

}  // namespace
