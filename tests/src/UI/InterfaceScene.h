#pragma once
// A small running scene for the interface scripts' tests: its own clock, the game's string tables
// through a localization of the test's own (English system language), and helpers to make
// objects. The localization completes its initialisation in each frame's render slot, as the
// interface does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/NumberFormat.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

class InterfaceScene {
public:
    eng::TimeState time;
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{nullptr, nullptr, nullptr, &time}};
    eng::LocalizationSettings localization{eng::LocalizationSettings::Options{
        std::filesystem::path(BATTLE_CONTENT_DIR) / "strings", [] { return std::string("en"); }}};
    eng::GameLoop loop{runtime};
    eng::Scene* scene = nullptr;

    InterfaceScene() {
        eng::NumberFormat::SetDecimalSeparator('.');
        loop.render = [this] { localization.Update(); };
        auto s = std::make_unique<eng::Scene>("Interface");
        scene = s.get();
        runtime.ReplaceScene(std::move(s));
    }
    ~InterfaceScene() {
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        eng::NumberFormat::SetDecimalSeparator('\0');
    }
    InterfaceScene(const InterfaceScene&) = delete;
    InterfaceScene& operator=(const InterfaceScene&) = delete;

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) loop.Frame(1.0 / 60.0);
    }
    // Initialised, English selected.
    void Initialise() {
        localization.InitializationOperation();
        localization.Update();
    }
    void SelectLocale(const std::string& code) {
        for (const eng::Locale& l : localization.AvailableLocales())
            if (l.code == code) localization.SetSelectedLocale(l);
    }
    eng::GameObject& Object(std::string name, bool active = true) {
        eng::GameObject& o = scene->CreateObject(std::move(name));
        if (!active) o.SetActive(false);
        return o;
    }
};
