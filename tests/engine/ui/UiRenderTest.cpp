// The interface drawn for real into an offscreen GL context and read back.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>

#include "UiGlContext.h"
#include "UiTestScene.h"
#include "engine/render/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

const float3 Background{0.1f, 0.2f, 0.3f};
const float3 ButtonColour{0.9f, 0.2f, 0.1f};

// Alpha is ignored. The tolerance is two and a half steps of an 8-bit channel, which leaves room
// for rounding: 0.3 * 255 is 76.5 and may be stored as 76 or 77.
bool Near(float4 pixel, float3 colour, float tolerance = 2.5f / 255.0f) {
    return std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
           std::abs(pixel.b - colour.b) <= tolerance;
}

std::string Show(float4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class UiRender : public ::testing::Test {
protected:
    UiGlContext& gl = UiGlContext::Get();

    // The 3D pass stands in as a plain clear; then the interface; then the screen read back.
    Image Render(UiTestScene& s) {
        // Replaces the hook that the scene's constructor installed and stays in place after this
        // call, so a later s.Frame() clears and draws in the same way. The clear has to come
        // first, or it would wipe the interface.
        s.loop.render = [&] {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, UiGlContext::Width, UiGlContext::Height);
            glClearColor(Background.r, Background.g, Background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            s.ui->Frame();
        };
        s.Frame();
        return gl.device->ReadPixels(nullptr);
    }
};

TEST_F(UiRender, AButtonIsDrawnInItsRectangleOverTheScene) {
    REQUIRE_UI_GL(gl);
    UiTestScene s({}, gl.device.get());
    GameObject& canvas = s.AddCanvas();
    // With this reference resolution the test expects one unit to be one pixel: position {40, 30}
    // comes out at pixel 40, 30.
    canvas.GetScript<Canvas>()->referenceResolution = {320, 180};
    Button& button = UiTestScene::AddButton(canvas, "Button", {40, 30}, {100, 50}, ButtonColour);
    Image frame = Render(s);
    ASSERT_EQ(frame.Width(), UiGlContext::Width);

    const UiRect r = *s.ui->ScreenRectOf(button.GetGameObject());
    EXPECT_FLOAT_EQ(r.min.x, 40);
    EXPECT_FLOAT_EQ(r.min.y, 30);
    // The rectangle is half-open: 100 x 50 from {40, 30} covers columns 40 to 139 and rows 30 to
    // 79, so column 140 and row 80 are already outside.
    struct Probe {
        int x, y;
        bool inside;
    };
    // Corners of the rectangle and just outside it; pixel rows counted from the bottom.
    const Probe probes[] = {{40, 30, true},  {139, 79, true}, {90, 55, true},  {39, 30, false},
                            {140, 55, false}, {90, 29, false}, {90, 80, false}, {300, 170, false}};
    for (const Probe& p : probes) {
        const float4 pixel = frame.GetPixel(p.x, p.y);
        EXPECT_TRUE(Near(pixel, p.inside ? ButtonColour : Background)) << p.x << "," << p.y << " " << Show(pixel);
        // Hit-testing has to agree with drawing at the same points, edges included.
        EXPECT_EQ(s.ui->IsOverUI(float2(float(p.x), float(p.y))), p.inside) << p.x << "," << p.y;
    }

    // Under the pointer the button is highlighted: a tinted colour, still inside its rectangle.
    s.pointer.MoveTo({90, 55});
    s.Frame();  // the state follows the pointer in this frame's hit-testing
    frame = Render(s);
    // The tint takes red from 0.9 to 0.864, a change of 0.036 against a tolerance of about 0.01,
    // so a button without its highlight would fail here.
    EXPECT_TRUE(Near(frame.GetPixel(90, 55), ButtonColour * 0.96f)) << Show(frame.GetPixel(90, 55));
    EXPECT_TRUE(s.ui->IsPointerOverUI());
    s.pointer.MoveTo({200, 150});
    s.Frame();
    EXPECT_FALSE(s.ui->IsPointerOverUI());
}

TEST_F(UiRender, HiddenCanvasesDrawNothingAndFilledImagesShowTheirPart) {
    REQUIRE_UI_GL(gl);
    UiTestScene s({}, gl.device.get());
    GameObject& canvas = s.AddCanvas();
    canvas.GetScript<Canvas>()->referenceResolution = {320, 180};
    GameObject& bar = UiTestScene::AddElement(canvas, "Bar", {0, 0}, {200, 20});
    auto& image = bar.AddScript<UiImage>();
    image.color = ButtonColour;
    image.type = ImageType::Filled;
    // 0.456 * 200 = 91.2, so the fill ends inside column 91. Columns 90 and 92 are probed on
    // either side, and the one holding the edge is left alone.
    image.fillAmount = 0.456f;
    Image frame = Render(s);
    EXPECT_TRUE(Near(frame.GetPixel(90, 10), ButtonColour)) << Show(frame.GetPixel(90, 10));
    EXPECT_TRUE(Near(frame.GetPixel(92, 10), Background)) << Show(frame.GetPixel(92, 10));
    // Pixel 10, 10 lies in the filled part of the bar, so it shows the background only if the
    // canvas is not drawn.
    canvas.SetActive(false);
    frame = Render(s);
    EXPECT_TRUE(Near(frame.GetPixel(10, 10), Background));
}

TEST_F(UiRender, TextIsDrawnWithTheInterfaceFontsInEveryScript) {
    REQUIRE_UI_GL(gl);
    UiTestScene s({}, gl.device.get());
    GameObject& canvas = s.AddCanvas();
    canvas.GetScript<Canvas>()->referenceResolution = {320, 180};
    const char* texts[] = {"Money", "Деньги", "資金", "자금"};
    std::vector<GameObject*> labels;
    for (int i = 0; i < 4; ++i) {
        // The labels start at 10, 85, 160 and 235 and are 70 wide, which leaves 5 between them and
        // ends the last at 305, inside the 320 units.
        GameObject& o = UiTestScene::AddElement(canvas, "Label", {10.0f + 75.0f * float(i), 100}, {70, 40});
        auto& text = o.AddScript<Text>();
        text.text = texts[i];
        text.color = {1, 1, 1};
        text.fontSize = 24;
        labels.push_back(&o);
    }
    Image frame = Render(s);
    for (int i = 0; i < 4; ++i) {
        const UiRect r = *s.ui->ScreenRectOf(*labels[size_t(i)]);
        // The background's red is 0.1 and the text is white, so red above 0.6 marks a pixel that
        // is mostly text colour.
        int lit = 0;
        for (int y = int(r.min.y); y < int(r.max.y); ++y)
            for (int x = int(r.min.x); x < int(r.max.x); ++x)
                if (frame.GetPixel(x, y).r > 0.6f) ++lit;
        EXPECT_GT(lit, 30) << texts[i];
    }
    // Nothing drawn outside the labels.
    EXPECT_TRUE(Near(frame.GetPixel(160, 20), Background));
}

}  // namespace
}  // namespace eng
