/*
 * Checks when the runtime calls a script and in what order, from creation through each frame's
 * phases to destruction, along with routines and scene changes. Tests build a scene in code, hand
 * it to the runtime and step frames of a sixtieth of a second. Recorder scripts, a system and the
 * render hook write to one journal, and Take empties it after each look, so a comparison covers
 * just what happened since the last one. Work asked for during a frame, such as destroying an
 * object or swapping the scene, is expected at that frame's end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"

using namespace eng;

namespace {

using Journal = std::vector<std::string>;

// Writes each callback it gets, as "<label> <callback>", into a shared journal.
class Recorder : public Script {
public:
    Recorder() = default;
    Recorder(Journal* journal, std::string label) : journal(journal), label(std::move(label)) {}

    Journal* journal = nullptr;
    std::string label;
    // The hooks run after the callback's own line is written. They are copied along with the
    // script when an object is instantiated, so what they capture by reference is shared with the
    // copies.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;

    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) const {
        if (journal) journal->push_back(label + " " + what);
    }
};

// Counts its per-frame calls and the frames its routine has seen.
class Counter : public Script {
public:
    int updates = 0;
    int ticks = 0;
    // Ties the routine to Start, so a second Start would show up as an extra tick.
    void Start() override { StartCoroutine(Count(this)); }
    void Update() override { ++updates; }

    static Routine Count(Counter* self) {
        while (true) {
            // Counts before waiting, so the first tick falls in the frame of Start, and ticks
            // equals updates while both run.
            ++self->ticks;
            co_await NextFrame{};
        }
    }
};

// Takes its strings by value, so they live in the coroutine while it waits. The two notes mark
// where in a frame each kind of wait resumes.
Routine NoteAfter(Journal* journal, std::string first, std::string second) {
    co_await NextFrame{};
    journal->push_back(std::move(first));
    co_await EndOfFrame{};
    journal->push_back(std::move(second));
}

Routine EveryHalfSecondOfRealTime(int* count) {
    while (true) {
        co_await WaitForSecondsRealtime{0.5f};
        ++*count;
    }
}

class JournalSystem : public SystemBase {
public:
    Journal* journal = nullptr;
    void OnUpdate() override {
        if (journal) journal->push_back("world update");
    }
};

class CapturedErrors {
public:
    CapturedErrors() {
        previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) lines.emplace_back(line);
        });
    }
    ~CapturedErrors() { Log::SetSink(previous_); }
    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

class Lifecycle : public ::testing::Test {
protected:
    void Frame() { loop.Frame(1.0 / 60.0); }
    Journal Take() { return std::exchange(journal, {}); }
    Scene& Start(std::unique_ptr<Scene> scene) {
        // Moving the unique_ptr passes on ownership without moving the Scene, so this reference,
        // and those the tests took to its objects, stay valid.
        Scene& s = *scene;
        runtime.ReplaceScene(std::move(scene));
        return s;
    }

    // The journal outlives the runtime, whose scripts write to it as they are destroyed.
    Journal journal;
    TimeState time;
    World world;
    Input input;
    // No content database and no bakers: scenes here are built in code and handed over, not loaded
    // by name.
    SceneRuntime runtime{SceneRuntime::Settings{nullptr, nullptr, &world, &time}};
    GameLoop loop{runtime, &world, &input};
};

}  // namespace

TEST_F(Lifecycle, SceneStartsWithCreationThenEnableCallbacksAndStartsBeforeTheFirstUpdate) {
    auto scene = std::make_unique<Scene>("Battle");
    GameObject& a = scene->CreateObject("A");
    a.AddScript<Recorder>(&journal, "A");
    scene->CreateObject("B", &a).AddScript<Recorder>(&journal, "B");
    GameObject& hidden = scene->CreateObject("Hidden");
    hidden.SetActive(false);
    hidden.AddScript<Recorder>(&journal, "Hidden");
    Recorder& off = scene->CreateObject("Off").AddScript<Recorder>(&journal, "Off");
    // Switched off before the scene runs, so it gets Awake but neither OnEnable nor Start until it
    // is enabled.
    off.SetEnabled(false);
    Start(std::move(scene));

    // A disabled script is still created; a script on an inactive object is not.
    EXPECT_EQ(Take(), (Journal{"A Awake", "B Awake", "Off Awake", "A OnEnable", "B OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A Start", "B Start", "A Update", "B Update", "A LateUpdate", "B LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"A Update", "B Update", "A LateUpdate", "B LateUpdate"}));

    // Awake and OnEnable come inside these calls, in call order, but Start waits for the next
    // frame and follows scene order: Hidden was made before Off, so it starts first.
    off.SetEnabled(true);
    hidden.SetActive(true);
    EXPECT_EQ(Take(), (Journal{"Off OnEnable", "Hidden Awake", "Hidden OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"Hidden Start", "Off Start", "A Update", "B Update", "Hidden Update", "Off Update",
                               "A LateUpdate", "B LateUpdate", "Hidden LateUpdate", "Off LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatedObjectStopsItsRoutinesAndPerFrameCalls) {
    auto scene = std::make_unique<Scene>("Battle");
    GameObject& parent = scene->CreateObject("Parent");
    Counter& counter = scene->CreateObject("Child", &parent).AddScript<Counter>();
    Start(std::move(scene));
    Frame();
    Frame();
    ASSERT_EQ(counter.updates, 2);
    ASSERT_EQ(counter.ticks, 2);

    parent.SetActive(false);  // the ancestor: the child is inactive in the hierarchy
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(counter.updates, 2);
    EXPECT_EQ(counter.ticks, 2);
    {
        CapturedErrors errors;
        // The refused routine never runs a step: ticks is still 2 at the end of the test.
        EXPECT_FALSE(counter.StartCoroutine(Counter::Count(&counter)));
        EXPECT_EQ(errors.lines.size(), 1u);
    }

    // Back on: per-frame calls resume without a second Start; the stopped routine stays stopped.
    parent.SetActive(true);
    Frame();
    EXPECT_EQ(counter.updates, 3);
    EXPECT_EQ(counter.ticks, 2);
}

TEST_F(Lifecycle, DisablingTheScriptAloneKeepsItsRoutines) {
    auto scene = std::make_unique<Scene>("Battle");
    Counter& counter = scene->CreateObject("Counter").AddScript<Counter>();
    Start(std::move(scene));
    Frame();
    counter.SetEnabled(false);
    Frame();
    Frame();
    // The first frame gives one update and one tick; the next two give ticks only, because
    // routines depend on the object being active, not on the script being enabled.
    EXPECT_EQ(counter.updates, 1);
    EXPECT_EQ(counter.ticks, 3);
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto scene = std::make_unique<Scene>("Battle");
    Recorder& killer = scene->CreateObject("Killer").AddScript<Recorder>(&journal, "K");
    GameObject& target = scene->CreateObject("Target");
    target.AddScript<Recorder>(&journal, "T");
    scene->CreateObject("Part", &target).AddScript<Recorder>(&journal, "P");
    GameObject& never = scene->CreateObject("Never", &target);
    never.SetActive(false);
    never.AddScript<Recorder>(&journal, "N");
    Scene& running = Start(std::move(scene));
    Frame();
    Take();

    // The hook holds a reference to target, which is gone once this frame ends, so no further
    // frame may run with the hook in place.
    killer.onUpdate = [&](Recorder& self) {
        self.Destroy(target);
        self.Destroy(target);  // a second mark changes nothing
        // Part is marked in its own right and through its parent, yet the journal shows each of
        // its end callbacks once.
        self.Destroy(*target.FindChild("Part"));
        self.Note(running.Find("Target") ? "sees target" : "target gone");
    };
    Frame();
    // Marked objects still run to the end of the frame; then the subtree is disabled and
    // destroyed, the never-created object without callbacks.
    EXPECT_EQ(Take(), (Journal{"K Update", "K sees target", "T Update", "P Update", "K LateUpdate", "T LateUpdate",
                               "P LateUpdate", "T OnDisable", "P OnDisable", "T OnDestroy", "P OnDestroy"}));
    EXPECT_EQ(running.Find("Target"), nullptr);
    ASSERT_EQ(running.Roots().size(), 1u);
}

TEST_F(Lifecycle, CopiesGetTheirCallbacksWhereTheyStand) {
    Scene templates("Templates");
    GameObject& turret = templates.CreateObject("Turret");
    turret.GetTransform().localPosition = float3(0, 2, 1);
    float3 seenAtAwake{0.0f};
    Recorder& recorder = turret.AddScript<Recorder>(&journal, "copy");
    // Each copy's Awake writes to the same variable, which shows that the copy is already placed
    // and parented when Awake runs.
    recorder.onAwake = [&](Recorder& self) { seenAtAwake = self.GetTransform().GetPosition(); };
    GameObject& spare = templates.CreateObject("Spare", &turret);
    spare.SetActive(false);
    spare.AddScript<Recorder>(&journal, "spare");
    EXPECT_TRUE(Take().empty());  // a content scene runs nothing

    auto scene = std::make_unique<Scene>("Battle");
    GameObject& hull = scene->CreateObject("Hull");
    hull.GetTransform().localPosition = float3(10, 0, 0);
    Start(std::move(scene));

    GameObject& placed = runtime.Instantiate(turret, float3(5, 0, 5), math::identity());
    EXPECT_EQ(Take(), (Journal{"copy Awake", "copy OnEnable"}));
    EXPECT_EQ(seenAtAwake, float3(5, 0, 5));
    EXPECT_EQ(&placed.GetScene(), &runtime.ActiveScene());

    // Given a parent instead of a position, the copy keeps its local (0, 2, 1), so under the hull
    // at (10, 0, 0) it stands at (10, 2, 1).
    GameObject& mounted = runtime.Instantiate(turret, &hull);
    EXPECT_EQ(mounted.Parent(), &hull);
    EXPECT_EQ(mounted.GetTransform().localPosition, float3(0, 2, 1));
    EXPECT_EQ(seenAtAwake, float3(10, 2, 1));
    Take();

    // A copy made during Update starts in the next frame, before its first Update.
    bool spawned = false;
    Recorder& spawner = hull.AddScript<Recorder>(&journal, "S");
    spawner.onUpdate = [&](Recorder& self) {
        // The exchange lets this happen in the first Update only; otherwise each frame would add a
        // copy and upset the counts.
        if (!std::exchange(spawned, true)) self.Instantiate(turret, float3(0), math::identity());
    };
    Take();
    Frame();
    Journal first = Take();
    EXPECT_EQ(std::count(first.begin(), first.end(), "copy Update"), 2);  // the two earlier copies
    EXPECT_NE(std::find(first.begin(), first.end(), "copy Awake"), first.end());
    Frame();
    Journal second = Take();
    EXPECT_EQ(second.front(), "copy Start");
    EXPECT_EQ(std::count(second.begin(), second.end(), "spare Awake"), 0);
}

TEST_F(Lifecycle, FrameRunsItsPhasesInOrder) {
    JournalSystem& system = world.AddSystem<JournalSystem>();
    system.journal = &journal;
    ScriptedInputSource source;
    loop.SetInputSource(&source);
    loop.render = [&] { journal.push_back("render"); };

    auto scene = std::make_unique<Scene>("Battle");
    Recorder& recorder = scene->CreateObject("R").AddScript<Recorder>(&journal, "R");
    Start(std::move(scene));
    Frame();
    Take();

    recorder.StartCoroutine(NoteAfter(&journal, "routine next frame", "routine end of frame"));
    recorder.onUpdate = [&](Recorder& self) {
        self.Note(input.GetKeyDown(KeyCode::Space) ? "sees key" : "no key");
        // Asked for in Update, yet LateUpdate and the end-of-frame step of the routine still come
        // first.
        self.Destroy(self.GetGameObject());
    };
    // Queued for the next frame, which must read input before Update for R to see the key.
    source.QueueFrame({InputEvent::KeyDown(KeyCode::Space)});
    Frame();
    EXPECT_EQ(Take(), (Journal{"R Update", "R sees key", "routine next frame", "world update", "R LateUpdate",
                               "render", "routine end of frame", "R OnDisable", "R OnDestroy"}));
}

TEST_F(Lifecycle, RealTimeRoutineKeepsItsPaceWhileTimeStandsStill) {
    auto scene = std::make_unique<Scene>("Battle");
    Recorder& recorder = scene->CreateObject("R").AddScript<Recorder>();
    Start(std::move(scene));
    time.SetTimeScale(0.0f);
    int count = 0;
    recorder.StartCoroutine(EveryHalfSecondOfRealTime(&count));
    for (int i = 0; i < 90; ++i) Frame();  // 1.5 s of real time, none of game time
    // Each wait takes 30 frames of 1/60 s, so the count rises at about 0.5, 1.0 and 1.5 s.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(time.time(), 0.0);
}

TEST_F(Lifecycle, SceneChangeAskedForDuringAFrameWaitsForItsEnd) {
    auto first = std::make_unique<Scene>("First");
    Recorder& leaver = first->CreateObject("Old").AddScript<Recorder>(&journal, "old");
    Start(std::move(first));
    Take();
    auto second = std::make_unique<Scene>("Second");
    second->CreateObject("New").AddScript<Recorder>(&journal, "new");
    std::unique_ptr<Scene> next = std::move(second);
    leaver.onUpdate = [&](Recorder&) {
        // Moving from next leaves it null, so the swap is asked for once. It has to wait, since
        // the scene holding this hook would otherwise be destroyed while the hook is running.
        if (next) runtime.ReplaceScene(std::move(next));
    };
    Frame();
    // The new scene is created and enabled within the same frame but gets no Start or Update in
    // it.
    EXPECT_EQ(Take(), (Journal{"old Start", "old Update", "old LateUpdate", "old OnDisable", "old OnDestroy",
                               "new Awake", "new OnEnable"}));
    EXPECT_EQ(runtime.ActiveScene().Name(), "Second");
}
