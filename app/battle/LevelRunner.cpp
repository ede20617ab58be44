/*
 * Plays a scenario file against a level scene and logs what happens. Run loads the scenario, opens
 * the content and a screen or an undrawn interface, finds the level's control objects, and checks
 * every action before the first frame. Its loop then turns taps into mouse input, leaves
 * selections and calls to a hook inside the frame, and compares the world before and after to
 * report placed units. Subscribed callbacks write to the same log, stamped with the shared frame
 * counter. A summary and the comparison with the expected result close the run.
 */
#include "LevelRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <SDL.h>

#include "BattleRunner.h"
#include "GameScreen.h"
#include "RunnerStart.h"
#include "BattleSession.h"
#include "LevelScenario.h"
#include "WorldStateHash.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/LevelRules.h"
#include "Gameplay/MoneyHandler.h"
#include "Gameplay/States/GameStatesMachine.h"
#include "Gameplay/States/PausedState.h"
#include "Gameplay/States/PlayingState.h"
#include "Gameplay/States/PreparationState.h"
#include "Gameplay/Victory/GameStatusHandler.h"
#include "Gameplay/Victory/UnitsCountHandler.h"
#include "Helpers/IMainCamera.h"
#include "Helpers/MainCamera.h"
#include "Spawning/ECS/SetOwnerToChildsCommand.h"
#include "Spawning/Scripts/SpawningController.h"
#include "Spawning/Scripts/UnitsSpawner.h"
#include "engine/analytics/AnalyticsService.h"
#include "engine/core/Log.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Window.h"
#include "engine/scene/GameLoop.h"
#include "engine/ui/UiSystem.h"
#include "engine/transforms/TransformComponents.h"

namespace {

// The buffer bounds the text: snprintf cuts anything longer than 63 characters instead of
// overrunning it.
std::string Fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// Takes the point by value, so the flush to zero does not reach the caller. The threshold suits
// two digits: -0.004 prints as 0.00, while -0.006 still prints as -0.01.
std::string Point(eng::float3 p, int digits) {
    // No "-0.00" for a coordinate that is zero but for rounding.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i]) < 0.005f) p[i] = 0.0f;
    return "(" + Fixed(p.x, digits) + ", " + Fixed(p.y, digits) + ", " + Fixed(p.z, digits) + ")";
}

// Falls back to the plain number when the enum is not registered or has no member of this value,
// so a log line always has something to show.
std::string SideName(const eng::ScriptRegistry& scripts, CountryOwner side) {
    if (const eng::EnumInfo* info = scripts.Enums().Find<CountryOwner>())
        for (const auto& [name, value] : info->members)
            if (value == int32_t(side)) return name;
    return std::to_string(int32_t(side));
}

// A new alternative in the variant needs its own branch here: the last line takes whatever is left
// for an int, and std::get throws on any other type.
std::string ValueText(const eng::AnalyticsValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* f = std::get_if<float>(&v)) return Fixed(*f, 2);
    if (const auto* d = std::get_if<double>(&v)) return Fixed(*d, 2);
    return std::to_string(std::get<int>(v));
}

// The objects of a level scene that the runner watches and drives.
struct Level {
    // These pointers are borrowed from the scene and are valid only as long as its objects live;
    // nothing here deletes them.
    LevelRules* rules = nullptr;
    MoneyHandler* money = nullptr;
    UnitsSpawner* spawner = nullptr;
    SpawningController* controller = nullptr;
    GameStatesMachine* machine = nullptr;
    UnitsCountHandler* counter = nullptr;
    GameStatusHandler* status = nullptr;

    // The missing game-flow object's type, or empty.
    std::string Find(const eng::Scene& scene) {
        // All seven lookups run before the first test, so a failed Find still replaces every
        // pointer. The tests then name the first missing type in a fixed order, even if several
        // are absent.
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
    // The script is looked up now and its raw pointer captured, so a missing script is reported
    // before the level runs, and the returned function must not be called after the object is
    // gone. An empty function signals failure, with the reason in why.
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

// Returned as a set so that Run can ask cheaply whether a unit was already there before a tap.
std::set<eng::Entity> UnitsOf(eng::EntityManager& em) {
    std::vector<eng::Entity> units = eng::QueryBuilder().WithAll<UnitComponent>().Build(em).ToEntityArray();
    return {units.begin(), units.end()};
}

// Tells the state by identity: the current pointer is compared with the machine's own object for
// each state type. A null current state gives "none"; a state type added later reads as "unknown"
// until it gets a line here.
std::string StateName(const GameStatesMachine& machine) {
    const BaseState* state = machine.CurrentState();
    if (!state) return "none";
    if (state == machine.State<PreparationState>()) return "Preparation";
    if (state == machine.State<PlayingState>()) return "Playing";
    if (state == machine.State<PausedState>()) return "Paused";
    return "unknown";
}

// Polls the window; false once it is closed or Escape is pressed.
bool KeepWindowOpen(eng::Window& window) {
    // Drains the whole queue even after a close request. Other events are dropped, since the
    // level's input comes from the scenario and not from the user's mouse.
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) open = false;
    }
    return open;
}

// These words must match the ones a scenario may give as its expectation, because Run compares the
// two as text. A level still being played counts as "none".
std::string ResultName(GameStatus status) {
    switch (status) {
        case GameStatus::Victory: return "Victory";
        case GameStatus::Defeated: return "Defeated";
        default: return "none";
    }
}

}  // namespace

int LevelRunner::Run(const BattleOptions& options, std::ostream& out, std::ostream& err, const LevelScreen& screenSettings) {
    // Declared before the guard below, so it is destroyed after the old sink is back and the
    // sink's reference to it is out of use.
    std::vector<eng::AnalyticsEvent> events;
    eng::AnalyticsService::Sink previousAnalytics =
        eng::AnalyticsService::Default().SetSink([&](const eng::AnalyticsEvent& e) { events.push_back(e); });
    // Puts the former sink back on every way out of Run, the early error returns included.
    struct Restore {
        eng::AnalyticsService::Sink analytics;
        ~Restore() { eng::AnalyticsService::Default().SetSink(analytics); }
    } restore{previousAnalytics};

    std::error_code ec;
    // The error_code form reports trouble through its return value instead of throwing, so a path
    // that cannot be examined also ends here with exit code 2.
    if (!std::filesystem::exists(options.scenario, ec)) {
        err << "battle: there is no scenario file '" << options.scenario << "'\n";
        return 2;
    }
    LevelScenario scenario;
    std::string why;
    if (!LevelScenario::Load(options.scenario, scenario, why)) {
        err << "battle: " << why << "\n";
        return 2;
    }
    RunnerStart runner(out, err);
    if (!runner.Open(options.contentDir, options.workers)) return 2;
    // The scene name is checked before a screen is opened, so a misspelt one does not flash up a
    // window.
    if (!runner.HasScene(scenario.scene, options.scenario)) return 2;
    BattleSession& session = runner.Session();

    // The interface runs as it does for a player: drawn in a window or for the screenshot, else
    // laid out and hit-tested on a screen of the same size without drawing.
    std::unique_ptr<GameScreen> screen;
    std::unique_ptr<eng::UiSystem> headlessUi;
    // A screenshot alone also needs real graphics; the window is then opened hidden. With neither,
    // no window or device is created.
    const bool drawn = screenSettings.window || !screenSettings.screenshot.empty();
    if (drawn) {
        GameScreenSettings ss;
        ss.title = "Battle: " + scenario.scene;
        ss.width = screenSettings.width;
        ss.height = screenSettings.height;
        ss.hidden = !screenSettings.window;
        screen = GameScreen::Open(session, ss, why);
        if (!screen) {
            err << "battle: " << why << "\n";
            return 2;
        }
    } else {
        // The null second field stands where GameScreen passes its device: this interface has
        // nothing to draw on and needs its screen size set by hand.
        eng::UiSystem::Settings ui{&session.Runtime(), nullptr};
        ui.screenWidth = screenSettings.width;
        ui.screenHeight = screenSettings.height;
        headlessUi = std::make_unique<eng::UiSystem>(ui);
    }
    // From here on both cases share one reference, so hit tests and screen sizes need no further
    // branches.
    eng::UiSystem& ui = screen ? screen->Ui() : *headlessUi;
    // The loop belongs to the session, which outlives the locals that the hooks capture by
    // reference. Declared after the screen and the interface, this guard is destroyed before them,
    // so the render hook is gone before what it draws with.
    struct ClearLoop {
        eng::GameLoop& loop;
        ~ClearLoop() {
            loop.render = nullptr;
            loop.afterStarts = nullptr;
        }
    } clearLoop{session.Loop()};
    session.Loop().render = [&] {
        if (screen) {
            screen->Draw();
        } else {
            ui.Frame();
        }
    };

    if (!runner.LoadScene(scenario.scene, options.scenario)) return 2;
    eng::Scene& scene = session.Runtime().ActiveScene();
    Level level;
    if (std::string missing = level.Find(scene); !missing.empty()) {
        err << "battle: scene '" << scenario.scene << "' is no level: it has no " << missing << "\n";
        return 2;
    }
    // May be null. That is an error only for a scenario with taps, which the check below reports.
    MainCamera* camera = dynamic_cast<MainCamera*>(IMainCamera::Main());
    if (camera) {
        // Taps are cast through the camera at the screen's size, as the window keeps it.
        const eng::float2 size = ui.ScreenSize();
        camera->pixelWidth = int32_t(size.x);
        camera->pixelHeight = int32_t(size.y);
    }

    // Every action is checked against the level before the first frame, so a misspelt call, a unit
    // the level does not list or a point no tap can reach fails at once.
    const auto& units = level.spawner->GetAvailableForSpawnUnits();
    // Both lists run parallel to the scenario's actions and share their index. Only a call fills
    // its entry in calls and only a tap its entry in pixels; the others keep their default.
    std::vector<std::function<void()>> calls(scenario.actions.size());
    std::vector<eng::float2> pixels(scenario.actions.size());
    for (size_t i = 0; i < scenario.actions.size(); ++i) {
        const LevelAction& a = scenario.actions[i];
        const std::string where = "battle: " + a.site + ": " + a.field;
        if (a.kind == LevelAction::Kind::Select) {
            // The loader has already refused ids below -1, so only the upper end is tested: with 3
            // units, id 2 passes and id 3 fails.
            if (a.unitId >= int(units.size())) {
                err << where << ".select: unit id " << a.unitId << " is past the level's " << units.size()
                    << " placeable units (ids 0 to " << int(units.size()) - 1 << ", -1 for none)\n";
                return 2;
            }
        } else if (a.kind == LevelAction::Kind::Tap) {
            if (!camera) {
                err << where << ".tap: the level has no main camera to tap through\n";
                return 2;
            }
            const eng::float3 pixel = camera->WorldToScreenPoint(a.point);
            // Written as a negated comparison so that a NaN depth is refused too; a plain z <= 0
            // would let it through. The screen test below is built the same way.
            if (!(pixel.z > 0)) {
                err << where << ".tap: " << Point(a.point, 2) << " is behind the main camera\n";
                return 2;
            }
            const eng::float2 size = ui.ScreenSize();
            // The far edges are exclusive: on a screen 1280 wide, x = 1279.5 passes and x = 1280
            // is off.
            if (!(pixel.x >= 0 && pixel.x < size.x && pixel.y >= 0 && pixel.y < size.y)) {
                err << where << ".tap: " << Point(a.point, 2) << " is off the screen (at pixel (" << Fixed(pixel.x, 0)
                    << ", " << Fixed(pixel.y, 0) << ") of " << Fixed(size.x, 0) << " x " << Fixed(size.y, 0) << ")\n";
                return 2;
            }
            // Kept as a fallback for the frame of the tap, should the point no longer lie in front
            // of the camera by then.
            pixels[i] = {pixel.x, pixel.y};
        } else {
            const eng::GameObject* object = scene.Find(a.object);
            if (!object) {
                err << where << ".call: scene '" << scenario.scene << "' has no active object '" << a.object << "'\n";
                return 2;
            }
            calls[i] = Operation(*object, a.operation, why);
            if (!calls[i]) {
                err << where << ".operation: " << why << "\n";
                return 2;
            }
        }
    }

    const eng::ScriptRegistry& scripts = session.Scripts();
    eng::EntityManager& em = session.Entities();
    int64_t frame = 0;
    // Returns the stream so that callers can carry on the line. It reads the frame counter when
    // called, so a callback that fires during a frame gets that frame's time.
    auto stamp = [&]() -> std::ostream& { return out << "t=" << Fixed(double(frame) * BattleSession::FrameSeconds, 2) << "s "; };
    auto countsText = [&](int playingAs, int playingAgainst) {
        return SideName(scripts, level.rules->playingAs) + " " + std::to_string(playingAs) + ", " +
               SideName(scripts, level.rules->playingAgainst) + " " + std::to_string(playingAgainst);
    };
    // An id of -1, one past the list or an entry without a unit gives the word "unit", so the
    // callers need no checks of their own.
    auto unitName = [&](int id) {
        return id >= 0 && size_t(id) < units.size() && units[size_t(id)].unit ? units[size_t(id)].unit->GetGameObject().name
                                                                              : std::string("unit");
    };

    // Units whose owner stamp has not run yet: their side is told once it has.
    struct Pending {
        eng::Entity unit;
        std::string name;
    };
    std::vector<Pending> pending;
    // Reads the component directly, so the entity must still exist; callers test that or take it
    // from a fresh query.
    auto placedAt = [&](eng::Entity e) { return Point(em.GetComponentData<eng::LocalTransform>(e).Position, 2); };

    out << "level: " << scene.Name() << (level.rules->sandbox ? " (sandbox)" : "") << "\n";
    // Subscribed after the scene is loaded but before the first frame, so changes announced during
    // that frame are already logged.
    level.money->moneyValueChanged.Subscribe([&](int amount) { stamp() << "money: " << amount << "\n"; });
    level.controller->unitDespawned.Subscribe([&](int price) { stamp() << "removed: a unit of price " << price << "\n"; });
    level.machine->BattleStarted.Subscribe([&] {
        stamp() << "battle started\n";
        // The stamp runs only in preparation: these fight for their template's side.
        for (const Pending& p : pending)
            if (em.Exists(p.unit))
                stamp() << "not stamped: " << p.name << " at " << placedAt(p.unit) << " stays "
                        << SideName(scripts, em.GetComponentData<OwnerComponent>(p.unit).owner) << "\n";
        // Emptied so that the check after the frame does not report the same units a second time.
        pending.clear();
    });
    // The counter may announce unchanged numbers; comparing the finished text keeps repeats out of
    // the log.
    std::string lastCounts;
    level.counter->UnitsCountChanged.Subscribe([&](int a, int b) {
        std::string text = countsText(a, b);
        if (text != lastCounts) stamp() << "counts: " << text << "\n";
        lastCounts = text;
    });
    // Index of the first event not yet printed. The list only grows, so showEvents can be called
    // from a result callback and again after the frame without printing an event twice.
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
    // Makes one handler per outcome. The name is captured by value because the parameter is gone
    // when the handler fires. Events recorded up to then are flushed first, which keeps the log in
    // the order things happened.
    auto result = [&](const char* name) {
        return [&, name] {
            showEvents();
            stamp() << "result: " << name << "\n";
        };
    };
    level.status->Defeated.Subscribe(result("Defeated"));
    level.status->Victory.Subscribe(result("Victory"));

    // The selections and calls of the frame run where the scene's scripts would, after its start
    // callbacks and before its updates.
    std::vector<size_t> inFrame;
    session.Loop().afterStarts = [&] {
        // The main loop refills this list before each frame, so an action runs once, in scenario
        // order among the selections and calls.
        for (size_t i : inFrame) {
            const LevelAction& a = scenario.actions[i];
            if (a.kind == LevelAction::Kind::Select) {
                level.spawner->SelectUnit(a.unitId);
                stamp() << "select: " << a.unitId << (a.unitId >= 0 ? " " + unitName(a.unitId) : std::string()) << "\n";
            } else if (a.kind == LevelAction::Kind::Call) {
                stamp() << "call: " << a.object << " " << a.operation << "\n";
                calls[i]();
            }
        }
    };

    // Cursor into the actions, which the loader sorted by frame. As frames start at 1 and rise by
    // one, testing for equality skips none; actions beyond the frame limit are simply not reached.
    size_t next = 0;
    bool releasePending = false;
    int64_t resultFrame = -1;
    while (frame < scenario.frames) {
        ++frame;
        std::vector<eng::InputEvent> input;
        // The button goes up one frame after it went down. For taps in frames 5 and 6, frame 6
        // gets the release first, then the move and the new press, so the second tap is a fresh
        // press.
        if (releasePending) input.push_back(eng::InputEvent::MouseButtonUp(0));
        releasePending = false;
        bool tapped = false;
        inFrame.clear();
        for (; next < scenario.actions.size() && scenario.actions[next].frame == frame; ++next) {
            const LevelAction& a = scenario.actions[next];
            if (a.kind != LevelAction::Kind::Tap) {
                // Held back for the hook inside the frame. Taps become queued input instead, so
                // their log lines come before those of selections and calls of the same frame,
                // whatever the order in the file.
                inFrame.push_back(next);
                continue;
            }
            // Through the camera as it stands now (a window may have been resized since the check).
            const eng::float3 p = camera->WorldToScreenPoint(a.point);
            const eng::float2 pixel = p.z > 0 ? eng::float2(p.x, p.y) : pixels[next];
            stamp() << "tap: " << Point(a.point, 2);
            // As for a player: the interface takes a tap over it, the field does not see it.
            if (ui.IsOverUI(pixel)) out << " swallowed by the interface";
            out << "\n";
            // The move goes ahead of the press so that the press lands at the tapped pixel and not
            // where the pointer was last.
            input.push_back(eng::InputEvent::MouseMove(pixel));
            input.push_back(eng::InputEvent::MouseButtonDown(0));
            releasePending = tapped = true;
        }
        // Must be taken before the frame runs, as the difference afterwards shows what was placed.
        // Frames without a tap skip the query.
        const std::set<eng::Entity> before = tapped ? UnitsOf(em) : std::set<eng::Entity>{};
        session.Input().QueueFrame(std::move(input));
        session.Frame();
        if (screen && screenSettings.window) screen->Present();

        // Owner stamps that ran in this frame.
        for (auto p = pending.begin(); p != pending.end();) {
            // A unit that died before its stamp ran is dropped without a line, and must be caught
            // before its components are read.
            if (!em.Exists(p->unit)) {
                p = pending.erase(p);
            } else if (!em.HasComponent<SetOwnerToChildsCommand>(p->unit)) {
                // The command component has left the unit, which is the sign that the stamp has
                // run, so the owner read here is the final one.
                stamp() << "stamped: " << p->name << " at " << placedAt(p->unit) << " for "
                        << SideName(scripts, em.GetComponentData<OwnerComponent>(p->unit).owner) << "\n";
                p = pending.erase(p);
            } else {
                ++p;
            }
        }
        // Runs after the check of older units, so a unit placed in this frame is first tested for
        // its stamp in the next one.
        if (tapped) {
            const std::string name = unitName(level.spawner->currentSelectedUnit);
            for (eng::Entity e : UnitsOf(em)) {
                // Only newcomers are reported: with A and B before the frame and A, B and C after
                // it, just C gets a line.
                if (before.count(e)) continue;
                stamp() << "placed: " << name << " at " << placedAt(e) << " for "
                        << SideName(scripts, em.GetComponentData<OwnerComponent>(e).owner);
                if (em.HasComponent<SetOwnerToChildsCommand>(e)) {
                    const CountryOwner ordered = em.GetComponentData<SetOwnerToChildsCommand>(e).newOwner;
                    out << ", owner stamp for " << SideName(scripts, ordered) << " pending";
                    pending.push_back({e, name});
                }
                out << "\n";
            }
        }
        showEvents();
        // Latched once, so the countdown runs from the first frame with a result. A result in
        // frame 100 with an afterResult of 60 stops the loop after frame 160; with 0 it stops in
        // frame 100 itself.
        if (resultFrame < 0 && level.status->status() != GameStatus::Playing) resultFrame = frame;
        if (resultFrame >= 0 && frame - resultFrame >= scenario.afterResult) break;
        // Closing the window only leaves the loop: the summary, the screenshot and the expected
        // result are still handled below.
        if (screen && screenSettings.window && !KeepWindowOpen(screen->Window())) break;
    }
    session.Loop().afterStarts = nullptr;

    const std::string resultText = ResultName(level.status->status());
    out << "result: " << resultText << "\n";
    out << "state: " << StateName(*level.machine) << "\n";
    out << "money: " << level.money->money() << "\n";
    // Asked from the counter directly, so the line is right even if no change was ever announced.
    out << "counts: "
        << countsText(level.counter->GetSideCount(level.rules->playingAs),
                      level.counter->GetSideCount(level.rules->playingAgainst))
        << "\n";
    out << "frames: " << frame << "\n";
    out << "simulated seconds: " << Fixed(double(frame) * BattleSession::FrameSeconds, 2) << "\n";
    // Taken before the extra draw for the screenshot, so asking for a picture adds nothing to the
    // world that is hashed.
    out << "state hash: " << WorldStateHash::ToHex(WorldStateHash::Of(em)) << "\n";
    // A shown window has already presented its last frame, and the back buffer is undefined after
    // a swap, so the picture is drawn anew before it is read.
    if (screen && !screenSettings.screenshot.empty()) {
        // The last frame once more, this time kept for the picture.
        session.Loop().render = nullptr;
        screen->Draw();
        if (!screen->WriteScreenshot(screenSettings.screenshot, why)) {
            err << "battle: " << why << "\n";
            return 2;
        }
        out << "screenshot: " << screenSettings.screenshot << "\n";
    }
    // Checked last, so a run with the wrong result still leaves its full summary and screenshot.
    // Without an expectation any outcome returns 0.
    if (scenario.expect && *scenario.expect != resultText) {
        err << "battle: " << options.scenario << ": expected the result " << *scenario.expect << ", the level ended with "
            << resultText << "\n";
        return 1;
    }
    return 0;
}
