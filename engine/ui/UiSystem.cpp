/*
 * Lays out, hit-tests and draws the interface of a scene runtime through a private ImGui context.
 * Each frame walks the canvases into a flat list of nodes in drawing order, with rectangles in
 * screen pixels. That list is read backwards to find what the pointer works and forwards to draw.
 * Button presses and slider changes are collected on the way and delivered only after rendering.
 * Pointer and rectangle queries lay the scene out afresh, so they also work between frames and
 * without a graphics device.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/core/AppPaths.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTextures.h"

namespace eng {

namespace {

// The system created last. Its destructor clears this only if it still points to that system, so
// destroying an older one leaves a newer one in place.
UiSystem* gCurrent = nullptr;

ImU32 Colour(float4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }

// Our rectangles have y up from the bottom; ImGui's y runs down from the top.
ImVec2 TopLeft(const UiRect& r, float screenHeight) { return ImVec2(r.min.x, screenHeight - r.max.y); }
ImVec2 BottomRight(const UiRect& r, float screenHeight) { return ImVec2(r.max.x, screenHeight - r.min.y); }

// A pointer pixel (origin bottom left, as Input gives it) in ImGui's top-down pixel rows.
ImVec2 ToImGui(float2 pixel, float screenHeight) { return ImVec2(pixel.x, screenHeight - 1.0f - pixel.y); }

// The edges stay half-open after the flip. On a screen 720 high, pointer row 0 becomes 719, which
// is inside a rectangle whose bottom edge lies at 720.
bool ContainsImGui(const UiRect& r, ImVec2 p, float screenHeight) {
    const ImVec2 a = TopLeft(r, screenHeight), b = BottomRight(r, screenHeight);
    return p.x >= a.x && p.y >= a.y && p.x < b.x && p.y < b.y;
}

// A canvas with another one above it is laid out as part of that one's subtree; taking it as a
// root as well would draw it twice.
bool IsCanvasRoot(const Canvas& canvas) {
    for (const GameObject* p = canvas.GetGameObject().Parent(); p; p = p->Parent())
        if (p->GetScript<Canvas>()) return false;
    return true;
}

// The tint of the control whose target graphic `graphic` is, white when none.
float4 TintOf(const GameObject& object, const Graphic& graphic) {
    for (const auto& s : object.Scripts())
        if (auto* selectable = dynamic_cast<const Selectable*>(s.get()))
            if (selectable->IsEnabled() && selectable->targetGraphic == &graphic) return selectable->CurrentTint();
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

// A control takes the pointer even when it is not interactable, so a greyed-out button still
// shields what lies under it.
bool TakesPointer(const Script& script) {
    if (!script.IsEnabled()) return false;
    if (dynamic_cast<const Selectable*>(&script)) return true;
    if (auto* graphic = dynamic_cast<const Graphic*>(&script)) return graphic->raycastTarget;
    return false;
}

}  // namespace

// An action of the pointer kept until the frame is drawn. One of the two pointers is set; the
// value belongs to the slider.
struct UiSystem::Pending {
    Button* button = nullptr;
    Slider* slider = nullptr;
    float value = 0.0f;
};

UiSystem::UiSystem(Settings settings) : settings_(settings) {
    IMGUI_CHECKVERSION();
    // The context current before is put back at the end, so other users of ImGui in the process
    // are not disturbed.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null file names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0.0f;
    style.WindowRounding = 0.0f;

    fonts_ = std::make_unique<UiFonts>();
    LocalizationSettings& localization =
        settings_.localization ? *settings_.localization : LocalizationSettings::Default();
    // The texts are known once the localization has read its tables; until then Latin and Cyrillic.
    localization.InitializationOperation();
    // ImGui needs a built atlas before its first frame, also in a headless run where no renderer
    // would build one.
    fonts_->Build(*io.Fonts, {});

    // Without a device there are no textures and no renderer, yet layout, hit-testing and handlers
    // work the same.
    if (settings_.device) {
        rendererReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!rendererReady_) Log::Error("interface: the OpenGL renderer could not start; the interface is not drawn");
        textures_ = std::make_unique<UiTextures>(AppPaths::ContentDir());
    }
    if (previous) ImGui::SetCurrentContext(previous);
    gCurrent = this;
}

UiSystem::~UiSystem() {
    // The OpenGL backend keeps its state in the current context, so this one must be current, and
    // the backend shut down before the context is destroyed.
    ImGui::SetCurrentContext(context_);
    textures_.reset();
    if (rendererReady_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    if (gCurrent == this) gCurrent = nullptr;
}

UiSystem* UiSystem::Current() { return gCurrent; }

bool UiSystem::IsPointerOverAnyUI() { return gCurrent && gCurrent->IsPointerOverUI(); }

float2 UiSystem::ScreenSize() const {
    // The device's size wins; the size in the settings, and so SetScreenSize, counts only without
    // a device.
    if (settings_.device) return {float(settings_.device->ScreenWidth()), float(settings_.device->ScreenHeight())};
    return {float(settings_.screenWidth), float(settings_.screenHeight)};
}

void UiSystem::SetScreenSize(int width, int height) {
    settings_.screenWidth = width;
    settings_.screenHeight = height;
}

float2 UiSystem::PointerPosition() const {
    const Input& input = settings_.input ? *settings_.input : Input::Default();
    // While a finger is down the first touch stands in for the mouse, here as well as for the
    // button in Frame.
    if (input.touchCount() > 0) return input.GetTouch(0).position;
    return input.mousePosition();
}

bool UiSystem::Hidden(const GameObject& object) const {
    // Looks only at the object's own flag; hidden ancestors need no check because the layout never
    // descends into them. An object marked for destruction leaves the interface before it is
    // actually removed.
    return !object.ActiveSelf() || (settings_.runtime && settings_.runtime->IsMarkedForDestroy(object));
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    if (!settings_.runtime) return roots;
    for (Scene* scene : {&settings_.runtime->ActiveScene(), &settings_.runtime->PersistentScene()})
        for (Canvas* canvas : scene->FindObjectsOfType<Canvas>())
            if (canvas->IsActiveAndEnabled() && IsCanvasRoot(*canvas) && !Hidden(canvas->GetGameObject()))
                roots.push_back(canvas);
    // The stable sort keeps the order found among equal sorting orders, so the persistent scene's
    // canvases then come after the active scene's and draw over them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UiSystem::Layout(const Canvas& canvas, float2 screen, std::vector<Node>& out) const {
    const float scale = canvas.ScaleFactor(screen);
    // Layout runs in reference units and only the stored nodes are in pixels. A 1920 by 1080
    // screen with a 1280 by 720 reference has scale 1.5, so the root is 1280 by 720 here and is
    // scaled back to the full screen for its node.
    const UiRect root{{0.0f, 0.0f}, screen / scale};
    out.push_back(Node{&canvas.GetGameObject(), root.Scaled(scale), scale});
    LayoutChildren(canvas.GetGameObject(), root, scale, out);
}

// Adds a parent before its children and siblings in their order, which makes the list a
// back-to-front drawing order; Frame relies on this. The rectangle passed in is in reference
// units.
void UiSystem::LayoutChildren(GameObject& object, const UiRect& rect, float scale, std::vector<Node>& out) const {
    std::vector<GameObject*> shown;
    for (const auto& child : object.Children()) {
        if (Hidden(*child)) continue;
        // A nested canvas that is switched off hides its part of the interface.
        if (const Canvas* nested = child->GetScript<Canvas>(); nested && !nested->IsEnabled()) continue;
        // Only shown children reach the layout group, so a hidden one leaves no gap in a row or
        // grid.
        shown.push_back(child.get());
    }
    const LayoutGroup* group = object.GetScript<LayoutGroup>();
    if (group && !group->IsEnabled()) group = nullptr;
    std::vector<UiRect> rects;
    if (group) {
        std::vector<float2> sizes;
        for (GameObject* child : shown) {
            const RectTransform* t = child->GetScript<RectTransform>();
            // One size is pushed for each shown child, also for one without a RectTransform,
            // because the results are matched to the children by index.
            sizes.push_back(t ? t->sizeDelta : rect.Size());
        }
        rects = group->Arrange(rect, sizes);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        GameObject* child = shown[i];
        // A child with neither a group above it nor a RectTransform fills its parent.
        UiRect childRect = rect;
        if (group) childRect = rects[i];
        else if (const RectTransform* t = child->GetScript<RectTransform>()) childRect = t->RectIn(rect);
        out.push_back(Node{child, childRect.Scaled(scale), scale});
        LayoutChildren(*child, childRect, scale, out);
    }
}

std::vector<UiSystem::Node> UiSystem::LayoutAll() const {
    std::vector<Node> nodes;
    const float2 screen = ScreenSize();
    for (Canvas* canvas : RootCanvases()) Layout(*canvas, screen, nodes);
    return nodes;
}

bool UiSystem::IsPointerOverUI() const { return IsOverUI(PointerPosition()); }

bool UiSystem::IsOverUI(float2 pixel) const {
    const float height = ScreenSize().y;
    const ImVec2 p = ToImGui(pixel, height);
    // The order of nodes does not matter here, as one enabled taker under the pixel is enough. No
    // item state is read, so the answer does not wait for the next frame.
    for (const Node& node : LayoutAll()) {
        if (!ContainsImGui(node.rect, p, height)) continue;
        for (const auto& s : node.object->Scripts())
            if (TakesPointer(*s)) return true;
    }
    return false;
}

std::optional<UiRect> UiSystem::ScreenRectOf(const GameObject& object) const {
    for (const Node& node : LayoutAll())
        if (node.object == &object) return node.rect;
    // Nothing is returned for an object that is not laid out: one that is hidden, lies under a
    // hidden one, or has no root canvas above it.
    return std::nullopt;
}

std::optional<UiRect> UiSystem::ScreenRectOf(const RectTransform& element) const {
    return ScreenRectOf(element.GetGameObject());
}

void UiSystem::RebuildFontsIfNeeded() {
    if (fontsForInitialisedTexts_) return;
    LocalizationSettings& localization =
        settings_.localization ? *settings_.localization : LocalizationSettings::Default();
    if (!localization.IsInitialized()) return;
    // The rebuild with the full texts happens once. They come from AllTexts, not from the labels
    // on screen.
    fontsForInitialisedTexts_ = true;
    // Must run before ImGui::NewFrame, since the atlas is locked during a frame, and with this
    // system's context current.
    fonts_->Build(*ImGui::GetIO().Fonts, localization.AllTexts());
    fontTextureStale_ = rendererReady_;
}

// The order matters: localization and fonts, then input, then the ImGui frame with hit-testing
// before drawing, and the handlers last.
void UiSystem::Frame() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    LocalizationSettings& localization =
        settings_.localization ? *settings_.localization : LocalizationSettings::Default();
    localization.Update();
    RebuildFontsIfNeeded();

    const float2 screen = ScreenSize();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
    const float dt = settings_.runtime ? settings_.runtime->Time().unscaledDeltaTime() : 0.0f;
    // ImGui expects a positive time step, so a paused or absent runtime counts as a sixtieth of a
    // second.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    const Input& input = settings_.input ? *settings_.input : Input::Default();
    bool down = input.GetMouseButton(0);
    if (input.touchCount() > 0) {
        const TouchPhase phase = input.GetTouch(0).phase;
        // A touch that has just ended still gives its position but no longer holds the button, so
        // the release lands where the finger was.
        down = phase != TouchPhase::Ended && phase != TouchPhase::Canceled;
    }
    io.MousePos = ToImGui(PointerPosition(), screen.y);
    io.MouseDown[0] = down;

    if (rendererReady_) {
        // The texture on the graphics card still holds the old atlas; it is replaced before the
        // new glyph coordinates are used for drawing.
        if (fontTextureStale_) {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
            fontTextureStale_ = false;
        }
        ImGui_ImplOpenGL3_NewFrame();
    }
    ImGui::NewFrame();

    // One layout serves both hit-testing and drawing, so what is clicked is what is seen.
    const std::vector<Node> nodes = LayoutAll();
    std::vector<Pending> pending;

    // A single window without background or decoration covers the whole screen and holds all items
    // and drawing.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##interface", nullptr, flags);

    // Hit-testing, topmost first: ImGui gives the pointer to the first item submitted under it.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        const UiRect& r = node->rect;
        // ImGui does not accept an invisible button of zero size.
        if (r.Empty()) continue;
        const ImVec2 size(r.Width(), r.Height());
        // One item per object: its control if it has one, else a blocker for its raycast graphic.
        Script* taker = nullptr;
        for (const auto& s : node->object->Scripts()) {
            if (!TakesPointer(*s)) continue;
            if (dynamic_cast<Selectable*>(s.get())) {
                taker = s.get();
                break;
            }
            if (!taker) taker = s.get();
        }
        if (!taker) continue;
        ImGui::SetCursorScreenPos(TopLeft(r, screen.y));
        // The script's address identifies the item, so a held button or slider stays held when
        // nodes are added or reordered between frames.
        ImGui::PushID(taker);
        // True on the release, provided the press began on this item and the pointer is over it
        // again.
        const bool clicked = ImGui::InvisibleButton("##item", size);
        const bool hovered = ImGui::IsItemHovered();
        const bool held = ImGui::IsItemActive();
        ImGui::PopID();
        auto* selectable = dynamic_cast<Selectable*>(taker);
        // A plain graphic has done its work by now: its item keeps the pointer from those
        // submitted later, beneath it.
        if (!selectable) continue;
        // Held comes before hovered, so a slider stays pressed when a drag leaves its rectangle.
        // The state is recorded for a control that is not interactable too, but CurrentState then
        // reports Disabled.
        selectable->state_ = held      ? Selectable::State::Pressed
                             : hovered ? Selectable::State::Highlighted
                                       : Selectable::State::Normal;
        if (!selectable->interactable) continue;
        if (auto* button = dynamic_cast<Button*>(selectable); button && clicked) pending.push_back({button, nullptr, 0});
        if (auto* slider = dynamic_cast<Slider*>(selectable); slider && held) {
            // With a track from 100 to 300 and the pointer at 150, this is 0.25, which on a range
            // of 0 to 10 asks for 2.5. Beyond the ends it stays at 0 or 1. It is queued in each
            // held frame, and SetValue raises its event only on a change.
            const float t = std::clamp((io.MousePos.x - r.min.x) / r.Width(), 0.0f, 1.0f);
            pending.push_back({nullptr, slider, slider->minValue + (slider->maxValue - slider->minValue) * t});
        }
    }

    ImDrawList& list = *ImGui::GetWindowDrawList();
    // Drawn after hit-testing, so the tints show this frame's states.
    for (const Node& node : nodes) Draw(node, list, screen.y);

    ImGui::End();
    ImGui::Render();
    if (rendererReady_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ++frames_;
    // Restored before the handlers run, so they find the caller's context.
    if (previous && previous != context_) ImGui::SetCurrentContext(previous);

    // After drawing, so a handler may rebuild the interface; in the order the pointer did them.
    for (const Pending& p : pending) {
        if (p.button) p.button->Press();
        if (p.slider) p.slider->SetValue(p.value);
    }
}

void UiSystem::Draw(const Node& node, ImDrawList& list, float screenHeight) {
    const UiRect& r = node.rect;
    // Scripts on one object draw in their order, so a later one lies over an earlier one.
    for (const auto& s : node.object->Scripts()) {
        if (!s->IsEnabled()) continue;
        if (auto* image = dynamic_cast<const UiImage*>(s.get())) {
            const float4 tint = TintOf(*node.object, *image);
            const float4 colour = image->Colour() * tint;
            UiRect shown = r;
            float u = 1.0f;
            if (image->type == ImageType::Filled) {
                // The rectangle and the texture coordinate are cut alike, so the picture is
                // uncovered from the left and not squeezed: 0.25 of a width of 200 shows the first
                // quarter of the picture on 50 pixels.
                u = std::clamp(image->fillAmount, 0.0f, 1.0f);
                shown.max.x = r.min.x + r.Width() * u;
            }
            if (shown.Empty()) continue;
            const unsigned texture = textures_ ? textures_->Get(image->sprite) : 0;
            if (texture && image->preserveAspect && image->type == ImageType::Simple) {
                const float2 size = textures_->Size(image->sprite);
                if (size.x > 0.0f && size.y > 0.0f) {
                    // The smaller ratio makes both sides fit. A 64 by 64 picture in 200 by 50 gets
                    // 0.78125 and is drawn 50 by 50 in the middle.
                    const float fit = std::min(r.Width() / size.x, r.Height() / size.y);
                    const float2 half = size * fit * 0.5f, centre = (r.min + r.max) * 0.5f;
                    shown = UiRect{centre - half, centre + half};
                }
            }
            if (texture)
                list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), TopLeft(shown, screenHeight),
                              BottomRight(shown, screenHeight), ImVec2(0, 0), ImVec2(u, 1), Colour(colour));
            else
                list.AddRectFilled(TopLeft(shown, screenHeight), BottomRight(shown, screenHeight), Colour(colour));
        } else if (auto* text = dynamic_cast<const Text*>(s.get())) {
            DrawText(node, list, screenHeight, *text, TintOf(*node.object, *text));
        } else if (auto* slider = dynamic_cast<const Slider*>(s.get())) {
            if (r.Empty()) continue;
            const float4 tint = slider->CurrentTint();
            const float t = slider->NormalizedValue();
            const float handle = r.Height();
            UiRect fill = r;
            fill.max.x = r.min.x + r.Width() * t;
            list.AddRectFilled(TopLeft(r, screenHeight), BottomRight(r, screenHeight), Colour(float4(slider->backgroundColor, 1.0f) * tint));
            if (!fill.Empty())
                list.AddRectFilled(TopLeft(fill, screenHeight), BottomRight(fill, screenHeight),
                                   Colour(float4(slider->fillColor, 1.0f) * tint));
            // The handle is a square as high as the track, and its centre stays half a side from
            // either end. On a track 200 by 20 at value 0 it sits 10 pixels in, not half outside.
            const float centre = std::clamp(fill.max.x, r.min.x + handle * 0.5f, r.max.x - handle * 0.5f);
            const UiRect knob{{centre - handle * 0.5f, r.min.y}, {centre + handle * 0.5f, r.max.y}};
            list.AddRectFilled(TopLeft(knob, screenHeight), BottomRight(knob, screenHeight),
                               Colour(float4(slider->handleColor, 1.0f) * tint));
        }
    }
}

void UiSystem::DrawText(const Node& node, ImDrawList& list, float screenHeight, const Text& text, float4 tint) {
    if (text.text.empty() || node.rect.Empty()) return;
    ImFont* font = fonts_->Font();
    // The font size is in reference units: 24 at scale 1.5 is 36 pixels.
    const float size = text.fontSize * node.scale;
    if (!font || !(size > 0.0f)) return;
    const UiRect& r = node.rect;
    const float width = r.Width();

    // Lines: the text's own breaks, and with wrap also breaks at spaces to fit the width.
    struct Line {
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    const char* p = text.text.data();
    const char* end = p + text.text.size();
    // Running up to and including the end keeps an empty last line, so a text of one word and a
    // line break counts as two lines when it is aligned.
    while (p <= end) {
        const char* stop = std::find(p, end, '\n');
        if (text.wrap && width > 0.0f) {
            const char* q = p;
            do {
                // This call wants the ratio to the font's built size, not the size in pixels.
                const char* cut = font->CalcWordWrapPositionA(size / font->FontSize, q, stop, width);
                // Moves on by at least one byte when nothing fits, or the loop would never end; an
                // empty line stays empty.
                if (cut == q) cut = std::min(stop, q + 1);
                lines.push_back({q, cut});
                // The spaces at a break are dropped, so the next line does not start indented.
                q = cut;
                while (q < stop && *q == ' ') ++q;
            } while (q < stop);
        } else {
            lines.push_back({p, stop});
        }
        if (stop == end) break;
        p = stop + 1;
    }

    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, giving row 1
    // and column 2.
    const int row = static_cast<int>(text.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const int column = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    // Lines are spaced by the font size. Three lines of 20 in a rectangle 100 high start 20 below
    // its top when centred; a taller block starts above the top and is clipped.
    const float blockHeight = size * float(lines.size());
    const ImVec2 topLeft = TopLeft(r, screenHeight);
    float y = topLeft.y;
    if (row == 1) y += (r.Height() - blockHeight) * 0.5f;
    else if (row == 2) y += r.Height() - blockHeight;
    const ImU32 colour = Colour(text.Colour() * tint);
    const ImVec4 clip(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + r.Height());
    // Intersected with the clip already in force, so text is cut at its rectangle as well as at
    // the window. The pop after the loop must match it.
    list.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w), true);
    for (const Line& line : lines) {
        const float lineWidth = font->CalcTextSizeA(size, FLT_MAX, 0.0f, line.begin, line.end).x;
        float x = topLeft.x;
        if (column == 1) x += (width - lineWidth) * 0.5f;
        else if (column == 2) x += width - lineWidth;
        // Whole pixels keep the glyphs from being blurred by sampling between texels.
        list.AddText(font, size, ImVec2(std::floor(x), std::floor(y)), colour, line.begin, line.end);
        y += size;
    }
    list.PopClipRect();
}

}  // namespace eng
