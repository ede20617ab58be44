#pragma once
// A battle scene for the match-flow tests, built in code the way the level scenes are written: a
// main camera looking straight down, the game-flow objects and their installers, and entity
// content with the spawner and the spawn zones. Units placed in advance go straight into the
// world. Frames last 1/64 s, so half-second waits end on exact frames.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Analytics/AnalyticsManager.h"
#include "Combat/Authorings/BaseUnit.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/Analytics/LevelAnalyticsHandler.h"
#include "Gameplay/LevelRules.h"
#include "Gameplay/MoneyHandler.h"
#include "Gameplay/States/GameStatesMachine.h"
#include "Gameplay/Victory/GameStatusHandler.h"
#include "Gameplay/Victory/UnitsCountHandler.h"
#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "Installers/InGameScene/GameStateMachineInstaller.h"
#include "Installers/InGameScene/GameStatusHandlerInstaller.h"
#include "Installers/InGameScene/LevelRulesInstaller.h"
#include "Installers/InGameScene/MoneyHandlerInstaller.h"
#include "Installers/InGameScene/SpawningControllerInstaller.h"
#include "Installers/InGameScene/UnitsCountHandlerInstaller.h"
#include "Installers/InGameScene/UnitsSpawnerInstaller.h"
#include "Spawning/ECS/SpawnZoneAuthoring.h"
#include "Spawning/ECS/SpawnerAuthoring.h"
#include "Spawning/Scripts/SpawningController.h"
#include "Spawning/Scripts/UnitsSpawner.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/analytics/AnalyticsService.h"
#include "engine/core/Log.h"
#include "engine/di/SceneInjection.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/ColliderAuthoring.h"
#include "engine/scene/EntityContent.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/UiSystem.h"
#include "src/BattleTestWorld.h"

class MatchScene {
public:
    static constexpr double FrameSeconds = 1.0 / 64.0;

    struct Unit {
        std::string catalogueTemplate;        // "catalogue/test/Tank"
        std::optional<int32_t> price;         // overrides the template's price in this scene's copy
    };
    struct Zone {
        SpawnZoneType type = SpawnZoneType::Player;
        eng::float3 position{0, 0, 0};
        eng::float3 baseUnitRotation{0, 0, 0};
    };
    struct Options {
        std::string sceneName = "TestLevel";
        bool sandbox = false;
        int32_t money = 1000;
        CountryOwner playingAs = CountryOwner::Ger;
        CountryOwner playingAgainst = CountryOwner::Usa;
        std::vector<Unit> units{{"catalogue/test/Tank", {}}, {"catalogue/test/Rifleman", {}}};
        bool spawnerEntity = true;
        // How many of `units` the spawner entity lists; all when unset.
        std::optional<size_t> spawnerUnits;
        std::vector<Zone> zones{{SpawnZoneType::Player, {0, 0, -20}, {0, 0, 0}},
                                {SpawnZoneType::Enemy, {0, 0, 20}, {0, 180, 0}}};
        // A headless interface for the scene's canvases, which `addObjects` may add.
        bool ui = false;
        std::function<void(eng::Scene&)> addObjects;
    };

    BattleTestWorld w;
    eng::Scene catalogue{"Catalogue"};  // this scene's copies of the catalogue templates
    eng::TimeState time;
    eng::SceneRuntime runtime{eng::SceneRuntime::Settings{w.content.get(), &w.bakers, &w.world, &time}};
    eng::SceneInjection injection{runtime};
    eng::ScriptedInputSource input;
    eng::GameLoop loop{runtime, &w.world, &eng::Input::Default(), &input};

    std::unique_ptr<eng::UiSystem> ui;

    LevelRules* rules = nullptr;
    MoneyHandler* money = nullptr;
    UnitsSpawner* spawner = nullptr;
    SpawningController* controller = nullptr;
    GameStatesMachine* machine = nullptr;
    UnitsCountHandler* counter = nullptr;
    GameStatusHandler* status = nullptr;
    LevelAnalyticsHandler* levelAnalytics = nullptr;

    std::vector<std::string> log;                 // plain lines
    std::vector<int> moneyChanges;                // every moneyValueChanged
    std::vector<std::pair<int, int>> counts;      // every UnitsCountChanged
    std::vector<eng::AnalyticsEvent> events;
    // What the game states had switched to when each analytics event arrived.
    std::vector<const BaseState*> stateAtEvent;

    MatchScene() {
        previousWorld_ = eng::World::DefaultGameObjectInjectionWorld;
        eng::World::DefaultGameObjectInjectionWorld = &w.world;
        eng::Input::Default() = eng::Input{};
        previousLog_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Info)
                log.emplace_back(line);
            else
                std::cerr << line << "\n";  // content and injection errors explain a failing case
        });
        previousAnalytics_ = eng::AnalyticsService::Default().SetSink([this](const eng::AnalyticsEvent& e) {
            events.push_back(e);
            stateAtEvent.push_back(machine ? machine->CurrentState() : nullptr);
        });
    }
    ~MatchScene() {
        runtime.ReplaceScene(std::make_unique<eng::Scene>("Empty"));
        ui.reset();
        eng::AnalyticsService::Default().SetSink(previousAnalytics_);
        eng::Log::SetSink(previousLog_);
        eng::Input::Default() = eng::Input{};
        eng::World::DefaultGameObjectInjectionWorld = previousWorld_;
    }
    MatchScene(const MatchScene&) = delete;
    MatchScene& operator=(const MatchScene&) = delete;

    // Builds and starts the scene, then runs its first frame (start callbacks: preparation state,
    // the starting amount) and a second one, so that the zones are in the physics world.
    void Start(const Options& o) {
        auto scene = std::make_unique<eng::Scene>(o.sceneName);
        GameObject& cameraObject = scene->CreateObject("Main Camera");
        cameraObject.GetTransform().localPosition = {0, CameraHeight, 0};
        cameraObject.GetTransform().localRotation = eng::math::eulerDegrees({90, 0, 0});
        cameraObject.AddScript<MainCamera>();

        std::vector<UnitsSpawner::UnitAndPreviewer> entries;
        for (const Unit& u : o.units) {
            const eng::GameObject* root = w.content->FindTemplate(u.catalogueTemplate);
            EXPECT_NE(root, nullptr) << u.catalogueTemplate;
            if (!root) continue;
            eng::GameObject& copy = catalogue.Instantiate(*root);
            if (u.price) copy.GetScript<BaseUnit>()->price = *u.price;
            entries.push_back({copy.GetScript<BaseUnit>(), copy.GetScript<UnitPreviewer>()});
        }

        GameObject& flow = scene->CreateObject("Game Flow");
        rules = &scene->CreateObject("Level Rules", &flow).AddScript<LevelRules>();
        rules->playingAs = o.playingAs;
        rules->playingAgainst = o.playingAgainst;
        rules->sandbox = o.sandbox;
        money = &scene->CreateObject("Money", &flow).AddScript<MoneyHandler>();
        money->SetMoney(o.money);  // before the scene starts nobody listens: the starting amount
        spawner = &scene->CreateObject("Units Spawner", &flow).AddScript<UnitsSpawner>();
        spawner->availableForSpawnUnits = entries;
        controller = &scene->CreateObject("Spawning Controller", &flow).AddScript<SpawningController>();
        machine = &scene->CreateObject("Game States", &flow).AddScript<GameStatesMachine>();
        counter = &scene->CreateObject("Units Count", &flow).AddScript<UnitsCountHandler>();
        status = &scene->CreateObject("Game Status", &flow).AddScript<GameStatusHandler>();
        GameObject& analyticsObject = scene->CreateObject("Level Analytics", &flow);
        analyticsObject.AddScript<AnalyticsManager>();
        levelAnalytics = &analyticsObject.AddScript<LevelAnalyticsHandler>();

        GameObject& installers = scene->CreateObject("Installers");
        installers.AddScript<GameStateMachineInstaller>().instance = machine;
        installers.AddScript<GameStatusHandlerInstaller>().instance = status;
        installers.AddScript<LevelRulesInstaller>().instance = rules;
        installers.AddScript<MoneyHandlerInstaller>().instance = money;
        installers.AddScript<SpawningControllerInstaller>().instance = controller;
        installers.AddScript<UnitsCountHandlerInstaller>().instance = counter;
        installers.AddScript<UnitsSpawnerInstaller>().instance = spawner;

        GameObject& battlefield = scene->CreateObject("Battlefield");
        battlefield.AddScript<eng::EntityContent>();
        if (o.spawnerEntity) {
            auto& authoring = scene->CreateObject("Spawner", &battlefield).AddScript<SpawnerAuthoring>();
            authoring.availableUnits = entries;
            if (o.spawnerUnits) authoring.availableUnits.resize(*o.spawnerUnits);
        }
        for (const Zone& z : o.zones) {
            GameObject& zone = scene->CreateObject("Zone", &battlefield);
            zone.GetTransform().localPosition = z.position;
            auto& authoring = zone.AddScript<SpawnZoneAuthoring>();
            authoring.zoneType = z.type;
            authoring.baseUnitRotation = z.baseUnitRotation;
            auto& box = zone.AddScript<eng::BoxColliderAuthoring>();
            box.center = {0, -0.1f, 0};
            box.size = {20, 0.2f, 10};
        }

        if (o.addObjects) o.addObjects(*scene);
        if (o.ui) {
            ui = std::make_unique<eng::UiSystem>(eng::UiSystem::Settings{&runtime, nullptr, nullptr, nullptr, 1280, 720});
            loop.render = [this] { ui->Frame(); };
        }
        money->moneyValueChanged.Subscribe([this](int amount) { moneyChanges.push_back(amount); });
        counter->UnitsCountChanged.Subscribe([this](int a, int b) { counts.emplace_back(a, b); });
        runtime.ReplaceScene(std::move(scene));
        Frame(2);
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) loop.Frame(FrameSeconds);
    }

    // A left click on the pixel that shows `world`: runs the frame of the press; the release
    // comes with the next frame.
    void Press(eng::float3 world) {
        const eng::float3 pixel = IMainCamera::Main()->WorldToScreenPoint(world);
        input.QueueFrame({eng::InputEvent::MouseMove({pixel.x, pixel.y}), eng::InputEvent::MouseButtonDown(0)});
        input.QueueFrame({eng::InputEvent::MouseButtonUp(0)});
        Frame(1);
    }
    // Press and release.
    void ClickAt(eng::float3 world) {
        Press(world);
        Frame(1);
    }

    // A unit standing on the field before the battle, as a scene places its army in advance.
    eng::Entity PlaceInAdvance(const std::string& templateName, eng::float3 position, CountryOwner owner) {
        eng::Entity e = w.Spawn(templateName, position, 0, owner);
        Frame(2);  // world matrix, child list and physics body
        return e;
    }

    int UnitCount() const { return w.Count<UnitComponent>(); }
    std::vector<eng::Entity> Units() const {
        return eng::QueryBuilder().WithAll<UnitComponent>().Build(w.em).ToEntityArray();
    }
    CountryOwner OwnerOf(eng::Entity e) const { return w.Get<OwnerComponent>(e).owner; }

    // The log lines since `from`.
    std::vector<std::string> LogSince(size_t from) const {
        return std::vector<std::string>(log.begin() + long(from), log.end());
    }

    static constexpr float CameraHeight = 100.0f;

private:
    using GameObject = eng::GameObject;

    eng::World* previousWorld_ = nullptr;
    eng::Log::Sink previousLog_;
    eng::AnalyticsService::Sink previousAnalytics_;
};
