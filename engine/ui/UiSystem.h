#pragma once
// Draws the scenes' canvases and lets the pointer work their controls, once per frame in the
// game loop's render slot, after the 3D pass:
//
//   eng::UiSystem ui({&runtime, device.get()});
//   loop.render = [&] { renderer.Render(camera); ui.Frame(); device->Present(); };
//
// Every canvas of the active and the persistent scene that is enabled, on an active object and
// not inside another canvas is a root: its object's subtree is laid out (RectTransform,
// LayoutGroup) in the canvas's reference units, scaled to the screen, and drawn in hierarchy order
// (an object before its children), canvases by sorting order. Drawing and hit-testing go through
// Dear ImGui: each control and each raycast target is an invisible ImGui item, submitted topmost
// first so that the one on top takes the pointer. A click (press and release over the same
// button) and a slider drag take effect after the frame's drawing, in the order they happened.
//
// The pointer is the first touch when there is one, else the mouse (left button), read from the
// engine's Input, so a ScriptedInputSource drives the interface in headless tests. Without a
// graphics device nothing is drawn, but layout, hit-testing and clicks work the same.
//
// One UiSystem at a time owns the ImGui context; it is Current() while it lives. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"

struct ImGuiContext;
struct ImDrawList;

namespace eng {

class Canvas;
class GameObject;
class GraphicsDevice;
class Input;
class LocalizationSettings;
class RectTransform;
class SceneRuntime;
class UiFonts;
class UiTextures;

class UiSystem {
public:
    struct Settings {
        SceneRuntime* runtime = nullptr;
        // Null: headless (no drawing), with a screen of screenWidth x screenHeight pixels.
        GraphicsDevice* device = nullptr;
        Input* input = nullptr;                        // null: Input::Default()
        LocalizationSettings* localization = nullptr;  // null: LocalizationSettings::Default()
        int screenWidth = 1280;
        int screenHeight = 720;
    };

    explicit UiSystem(Settings settings);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The live interface, or null.
    static UiSystem* Current();
    // Current()->IsPointerOverUI(), false without an interface.
    static bool IsPointerOverAnyUI();

    // One interface frame: completes the localization's pending work, rebuilds the fonts when
    // the texts changed, lays out, hit-tests, draws, then delivers clicks and slider changes.
    void Frame();

    // Whether the pointer is over a raycast target (a graphic that takes the pointer, or any
    // control) of a shown canvas, as the canvases stand now.
    bool IsPointerOverUI() const;
    bool IsOverUI(float2 pixel) const;

    // Screen rectangle (pixels, origin bottom left) of an object under a shown canvas as laid
    // out now; none for an object that is not shown.
    std::optional<UiRect> ScreenRectOf(const GameObject& object) const;
    std::optional<UiRect> ScreenRectOf(const RectTransform& element) const;

    float2 ScreenSize() const;
    // Headless screen size; with a device the screen's own size counts.
    void SetScreenSize(int width, int height);
    // The pointer in pixels, origin bottom left: the first touch, else the mouse.
    float2 PointerPosition() const;

    const UiFonts& Fonts() const { return *fonts_; }
    // Interface frames drawn so far.
    int FrameCount() const { return frames_; }

private:
    struct Node {
        GameObject* object = nullptr;
        UiRect rect;  // screen pixels
        float scale = 1.0f;
    };
    struct Pending;

    std::vector<Canvas*> RootCanvases() const;
    void Layout(const Canvas& canvas, float2 screen, std::vector<Node>& out) const;
    void LayoutChildren(GameObject& object, const UiRect& rect, float scale, std::vector<Node>& out) const;
    std::vector<Node> LayoutAll() const;
    bool Hidden(const GameObject& object) const;
    void Draw(const Node& node, ImDrawList& list, float screenHeight);
    void DrawText(const Node& node, ImDrawList& list, float screenHeight, const class Text& text, float4 tint);
    void RebuildFontsIfNeeded();

    Settings settings_;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<UiFonts> fonts_;
    std::unique_ptr<UiTextures> textures_;
    bool rendererReady_ = false;
    bool fontsForInitialisedTexts_ = false;
    bool fontTextureStale_ = false;
    int frames_ = 0;
};

}  // namespace eng
