#pragma once
// A scene run headless for the interface tests: its own clock, input and pointer, the interface
// in the render slot on a 1280 x 720 screen, and a localization over a test strings folder (or
// none). Canvases and widgets are built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace eng {

class UiTestScene {
public:
    static constexpr double FrameSeconds = 1.0 / 60.0;

    TimeState time;
    SceneRuntime runtime{SceneRuntime::Settings{nullptr, nullptr, nullptr, &time}};
    Input input;
    ScriptedInputSource source;
    ScriptedPointer pointer{source};
    LocalizationSettings localization;
    std::unique_ptr<UiSystem> ui;
    GameLoop loop{runtime, nullptr, &input, &source};
    Scene* scene = nullptr;
    std::vector<std::string> errors;

    explicit UiTestScene(LocalizationSettings::Options options = {}, GraphicsDevice* device = nullptr)
        : localization(std::move(options)) {
        previousLog_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
        ui = std::make_unique<UiSystem>(UiSystem::Settings{&runtime, device, &input, &localization, 1280, 720});
        loop.render = [this] { ui->Frame(); };
        auto s = std::make_unique<Scene>("UiTest");
        scene = s.get();
        runtime.ReplaceScene(std::move(s));
    }
    ~UiTestScene() {
        runtime.ReplaceScene(std::make_unique<Scene>("Empty"));
        ui.reset();
        Log::SetSink(previousLog_);
    }
    UiTestScene(const UiTestScene&) = delete;
    UiTestScene& operator=(const UiTestScene&) = delete;

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) loop.Frame(FrameSeconds);
    }

    GameObject& AddCanvas(std::string name = "Canvas", int sortingOrder = 0) {
        GameObject& o = scene->CreateObject(std::move(name));
        o.AddScript<Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    // An element with its lower-left corner at `position` (reference units) from the parent's.
    static GameObject& AddElement(GameObject& parent, std::string name, float2 position, float2 size) {
        GameObject& o = parent.GetScene().CreateObject(std::move(name), &parent);
        auto& t = o.AddScript<RectTransform>();
        t.anchorMin = t.anchorMax = float2(0.0f);
        t.pivot = float2(0.0f);
        t.anchoredPosition = position;
        t.sizeDelta = size;
        return o;
    }
    static Button& AddButton(GameObject& parent, std::string name, float2 position, float2 size,
                             float3 colour = {0.9f, 0.2f, 0.1f}) {
        GameObject& o = AddElement(parent, std::move(name), position, size);
        o.AddScript<UiImage>().color = colour;
        return o.AddScript<Button>();
    }

    // Clicks the middle of an object as the interface lays it out now; runs both frames.
    void ClickOn(const GameObject& object) {
        auto rect = ui->ScreenRectOf(object);
        ASSERT_TRUE(rect) << object.name << " is not shown";
        pointer.Click(*rect);
        Frame(2);
    }

private:
    Log::Sink previousLog_;
};

}  // namespace eng
