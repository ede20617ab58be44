#include "LevelRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "BattleRunner.h"
#include "BattleSession.h"
#include "LevelScenario.h"
#include "WorldStateHash.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/LevelRules.h"
#include "Gameplay/MoneyHandler.h"
#include "Gameplay/States/GameStatesMachine.h"
#include "Gameplay/Victory/GameStatusHandler.h"
#include "Gameplay/Victory/UnitsCountHandler.h"
#include "Helpers/IMainCamera.h"
#include "Spawning/ECS/SetOwnerToChildsCommand.h"
#include "Spawning/Scripts/SpawningController.h"
#include "Spawning/Scripts/UnitsSpawner.h"
#include "engine/analytics/AnalyticsService.h"
#include "engine/core/Log.h"
#include "engine/ecs/JobSystem.h"
#include "engine/input/InputEvent.h"
#include "engine/transforms/TransformComponents.h"

namespace {

std::string ContentRoot(const BattleOptions& options) {
    if (!options.contentDir.empty()) return options.contentDir;
    if (const char* env = std::getenv("BATTLE_CONTENT_DIR"); env && *env) return env;
    return BATTLE_CONTENT_DIR;
}

std::string Fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::string Point(eng::float3 p, int digits) {
    // No "-0.00" for a coordinate that is zero but for rounding.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i]) < 0.005f) p[i] = 0.0f;
    return "(" + Fixed(p.x, digits) + ", " + Fixed(p.y, digits) + ", " + Fixed(p.z, digits) + ")";
}

std::string SideName(const eng::ScriptRegistry& scripts, CountryOwner side) {
    if (const eng::EnumInfo* info = scripts.Enums().Find<CountryOwner>())
        for (const auto& [name, value] : info->members)
            if (value == int32_t(side)) return name;
    return std::to_string(int32_t(side));
}

std::string ValueText(const eng::AnalyticsValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* f = std::get_if<float>(&v)) return Fixed(*f, 2);
    if (const auto* d = std::get_if<double>(&v)) return Fixed(*d, 2);
    return std::to_string(std::get<int>(v));
}

// The objects of a level scene that the runner watches and drives.
struct Level {
    LevelRules* rules = nullptr;
    MoneyHandler* money = nullptr;
    UnitsSpawner* spawner = nullptr;
    SpawningController* controller = nullptr;
    GameStatesMachine* machine = nullptr;
    UnitsCountHandler* counter = nullptr;
    GameStatusHandler* status = nullptr;

    // The missing game-flow object's type, or empty.
    std::string Find(const eng::Scene& scene) {
        rules = scene.FindObjectOfType<LevelRules>();
        money = scene.FindObjectOfType<MoneyHandler>();
        spawner = scene.FindObjectOfType<UnitsSpawner>();
        controller = scene.FindObjectOfType<SpawningController>();
        machine = scene.FindObjectOfType<GameStatesMachine>();
        counter = scene.FindObjectOfType<UnitsCountHandler>();
        status = scene.FindObjectOfType<GameStatusHandler>();
        if (!rules) return "LevelRules";
        if (!money) return "MoneyHandler";
        if (!spawner) return "UnitsSpawner";
        if (!controller) return "SpawningController";
        if (!machine) return "GameStatesMachine";
        if (!counter) return "UnitsCountHandler";
        if (!status) return "GameStatusHandler";
        return {};
    }
};

// The operations a level's buttons are bound to, by name.
std::function<void()> Operation(const eng::GameObject& object, const std::string& name, std::string& why) {
    if (name == "StartBattle" || name == "Pause" || name == "Unpause") {
        auto* machine = object.GetScript<GameStatesMachine>();
        if (!machine) {
            why = "'" + object.name + "' carries no GameStatesMachine for " + name;
            return {};
        }
        if (name == "StartBattle") return [machine] { machine->StartBattle(); };
        if (name == "Pause") return [machine] { machine->Pause(); };
        return [machine] { machine->Unpause(); };
    }
    if (name == "ClearAll") {
        auto* controller = object.GetScript<SpawningController>();
        if (!controller) {
            why = "'" + object.name + "' carries no SpawningController for ClearAll";
            return {};
        }
        return [controller] { controller->ClearAll(); };
    }
    why = "unknown operation '" + name + "' (operations: StartBattle, Pause, Unpause, ClearAll)";
    return {};
}

std::set<eng::Entity> UnitsOf(eng::EntityManager& em) {
    std::vector<eng::Entity> units = eng::QueryBuilder().WithAll<UnitComponent>().Build(em).ToEntityArray();
    return {units.begin(), units.end()};
}

std::string ResultName(GameStatus status) {
    switch (status) {
        case GameStatus::Victory: return "Victory";
        case GameStatus::Defeated: return "Defeated";
        default: return "none";
    }
}

}  // namespace

int LevelRunner::Run(const BattleOptions& options, std::ostream& out, std::ostream& err) {
    eng::Log::Sink previousSink = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        (level == eng::LogLevel::Error ? err : out) << line << "\n";
    });
    std::vector<eng::AnalyticsEvent> events;
    eng::AnalyticsService::Sink previousAnalytics =
        eng::AnalyticsService::Default().SetSink([&](const eng::AnalyticsEvent& e) { events.push_back(e); });
    struct Restore {
        eng::Log::Sink log;
        eng::AnalyticsService::Sink analytics;
        ~Restore() {
            eng::AnalyticsService::Default().SetSink(analytics);
            eng::Log::SetSink(log);
        }
    } restore{previousSink, previousAnalytics};

    LevelScenario scenario;
    std::string why;
    if (!LevelScenario::Load(options.scenario, scenario, why)) {
        err << "battle: " << why << "\n";
        return 2;
    }
    if (options.workers < 0) {
        err << "battle: --workers must be 0 or more\n";
        return 2;
    }
    eng::JobSystem::SetWorkerCount(options.workers);

    BattleSession session(ContentRoot(options));
    if (!session.LoadContent(err)) return 2;
    if (!session.Runtime().HasScene(scenario.scene)) {
        err << "battle: " << options.scenario << ": there is no scene '" << scenario.scene << "'. Scenes:";
        for (const std::string& name : session.Content().SceneNames()) err << " " << name;
        err << "\n";
        return 2;
    }
    if (!session.LoadScene(scenario.scene)) {
        err << "battle: scene '" << scenario.scene << "' could not be loaded\n";
        return 2;
    }
    eng::Scene& scene = session.Runtime().ActiveScene();
    Level level;
    if (std::string missing = level.Find(scene); !missing.empty()) {
        err << "battle: scene '" << scenario.scene << "' is no level: it has no " << missing << "\n";
        return 2;
    }
    // Every call is resolved before the first frame, so a misspelt one fails at once.
    std::vector<std::function<void()>> calls(scenario.actions.size());
    for (size_t i = 0; i < scenario.actions.size(); ++i) {
        const LevelAction& a = scenario.actions[i];
        if (a.kind != LevelAction::Kind::Call) continue;
        const eng::GameObject* object = scene.Find(a.object);
        if (!object) {
            err << "battle: " << a.site << ": call: scene '" << scenario.scene << "' has no active object '" << a.object
                << "'\n";
            return 2;
        }
        calls[i] = Operation(*object, a.operation, why);
        if (!calls[i]) {
            err << "battle: " << a.site << ": operation: " << why << "\n";
            return 2;
        }
    }

    const eng::ScriptRegistry& scripts = session.Scripts();
    eng::EntityManager& em = session.Entities();
    int64_t frame = 0;
    auto stamp = [&]() -> std::ostream& { return out << "t=" << Fixed(double(frame) * BattleSession::FrameSeconds, 2) << "s "; };
    auto countsText = [&](int playingAs, int playingAgainst) {
        return SideName(scripts, level.rules->playingAs) + " " + std::to_string(playingAs) + ", " +
               SideName(scripts, level.rules->playingAgainst) + " " + std::to_string(playingAgainst);
    };

    out << "level: " << scene.Name() << (level.rules->sandbox ? " (sandbox)" : "") << "\n";
    level.money->moneyValueChanged.Subscribe([&](int amount) { stamp() << "money: " << amount << "\n"; });
    level.controller->unitDespawned.Subscribe([&](int price) { stamp() << "removed: a unit of price " << price << "\n"; });
    level.machine->BattleStarted.Subscribe([&] { stamp() << "battle started\n"; });
    std::string lastCounts;
    level.counter->UnitsCountChanged.Subscribe([&](int a, int b) {
        std::string text = countsText(a, b);
        if (text != lastCounts) stamp() << "counts: " << text << "\n";
        lastCounts = text;
    });
    size_t eventsShown = 0;
    auto showEvents = [&] {
        for (; eventsShown < events.size(); ++eventsShown) {
            const eng::AnalyticsEvent& e = events[eventsShown];
            stamp() << "event: " << e.name;
            // In the order the level added them, as they are stored.
            for (const auto& [key, value] : e.params) out << " " << key << "=" << ValueText(value);
            out << "\n";
        }
    };
    auto result = [&](const char* name) {
        return [&, name] {
            showEvents();
            stamp() << "result: " << name << "\n";
        };
    };
    level.status->Defeated.Subscribe(result("Defeated"));
    level.status->Victory.Subscribe(result("Victory"));

    size_t next = 0;
    bool releasePending = false;
    int64_t resultFrame = -1;
    while (frame < scenario.frames) {
        ++frame;
        std::vector<eng::InputEvent> input;
        if (releasePending) input.push_back(eng::InputEvent::MouseButtonUp(0));
        releasePending = false;
        bool tapped = false;
        for (; next < scenario.actions.size() && scenario.actions[next].frame == frame; ++next) {
            const LevelAction& a = scenario.actions[next];
            if (a.kind == LevelAction::Kind::Select) {
                level.spawner->SelectUnit(a.unitId);
                const auto& units = level.spawner->GetAvailableForSpawnUnits();
                const bool known = a.unitId >= 0 && size_t(a.unitId) < units.size() && units[size_t(a.unitId)].unit;
                stamp() << "select: " << a.unitId
                        << (known ? " " + units[size_t(a.unitId)].unit->GetGameObject().name : std::string()) << "\n";
            } else if (a.kind == LevelAction::Kind::Call) {
                stamp() << "call: " << a.object << " " << a.operation << "\n";
                calls[next]();
            } else {
                const IMainCamera* camera = IMainCamera::Main();
                if (!camera) {
                    err << "battle: " << a.site << ": tap: the level has no main camera\n";
                    return 2;
                }
                const eng::float3 pixel = camera->WorldToScreenPoint(a.point);
                stamp() << "tap: " << Point(a.point, 2) << "\n";
                if (pixel.z <= 0) {
                    err << "battle: " << a.site << ": tap: " << Point(a.point, 2) << " is behind the main camera\n";
                    return 2;
                }
                input.push_back(eng::InputEvent::MouseMove({pixel.x, pixel.y}));
                input.push_back(eng::InputEvent::MouseButtonDown(0));
                releasePending = tapped = true;
            }
        }
        const std::set<eng::Entity> before = tapped ? UnitsOf(em) : std::set<eng::Entity>{};
        session.Input().QueueFrame(std::move(input));
        session.Frame();
        if (tapped) {
            const int id = level.spawner->currentSelectedUnit;
            const auto& units = level.spawner->GetAvailableForSpawnUnits();
            for (eng::Entity e : UnitsOf(em)) {
                if (before.count(e)) continue;
                const std::string name = id >= 0 && size_t(id) < units.size() && units[size_t(id)].unit
                                             ? units[size_t(id)].unit->GetGameObject().name
                                             : "unit";
                const CountryOwner side = em.HasComponent<SetOwnerToChildsCommand>(e)
                                              ? em.GetComponentData<SetOwnerToChildsCommand>(e).newOwner
                                              : em.GetComponentData<OwnerComponent>(e).owner;
                stamp() << "placed: " << name << " at " << Point(em.GetComponentData<eng::LocalTransform>(e).Position, 2)
                        << " for " << SideName(scripts, side) << "\n";
            }
        }
        showEvents();
        if (resultFrame < 0 && level.status->status() != GameStatus::Playing) resultFrame = frame;
        if (resultFrame >= 0 && frame - resultFrame >= scenario.afterResult) break;
    }

    const std::string resultText = ResultName(level.status->status());
    out << "result: " << resultText << "\n";
    out << "money: " << level.money->money() << "\n";
    out << "counts: "
        << countsText(level.counter->GetSideCount(level.rules->playingAs),
                      level.counter->GetSideCount(level.rules->playingAgainst))
        << "\n";
    out << "frames: " << frame << "\n";
    out << "simulated seconds: " << Fixed(double(frame) * BattleSession::FrameSeconds, 2) << "\n";
    out << "state hash: " << WorldStateHash::ToHex(WorldStateHash::Of(em)) << "\n";
    if (scenario.expect && *scenario.expect != resultText) {
        err << "battle: " << options.scenario << ": expected the result " << *scenario.expect << ", the level ended with "
            << resultText << "\n";
        return 1;
    }
    return 0;
}
