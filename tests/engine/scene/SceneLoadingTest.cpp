/*
 * Tests loading scenes by name, from JSON files in a temporary content folder through to live
 * objects and baked entities. The fixture registers scripts and bakers, writes two templates and
 * three scenes, then loads the templates; each test asks the runtime for a scene and steps the
 * game loop by hand. Asynchronous loads advance at the end of a frame, so the checks depend on how
 * many frames have run. Probe scripts report their callbacks into one journal reached through a
 * global pointer, and the tests count its lines to see which objects ran, survived or were
 * destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestScripts.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/scene/Baker.h"
#include "engine/scene/ColliderAuthoring.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneEntityTag.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/transforms/Transforms.h"

using namespace eng;

namespace {

using Journal = std::vector<std::string>;
Journal* gJournal = nullptr;  // content-made scripts have no constructor arguments

class Probe : public Script {
public:
    std::string label;
    void Awake() override { Note("Awake"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) const {
        // The pointer is already null while the fixture's members are being destroyed, because the
        // destructor body clears it first; a callback arriving then writes nothing.
        if (gJournal) gJournal->push_back(label + " " + what);
    }
    static void Describe(ScriptType<Probe>& t) { t.Field("label", &Probe::label); }
};

struct SoldierComponent {
    float health = 0;
    Entity shell;
};
struct ZoneComponent {
    Entity guard;
};
struct ShellComponent {
    float speed = 0;
};

class SoldierAuthoring : public Script {
public:
    float health = 1;
    TemplateRef shell;
    static void Describe(ScriptType<SoldierAuthoring>& t) {
        t.Field("health", &SoldierAuthoring::health);
        t.Field("shell", &SoldierAuthoring::shell);
    }
};
class ZoneAuthoring : public Script {
public:
    // Points at an object in the scene, where SoldierAuthoring's shell names a template; the
    // entity test checks that the first bakes to a live entity and the second to one marked
    // Prefab.
    const GameObject* guard = nullptr;
    static void Describe(ScriptType<ZoneAuthoring>& t) { t.Field("guard", &ZoneAuthoring::guard); }
};
class ShellAuthoring : public Script {
public:
    float speed = 1;
    static void Describe(ScriptType<ShellAuthoring>& t) { t.Field("speed", &ShellAuthoring::speed); }
};

struct SoldierBaker : Baker<SoldierAuthoring> {
    void Bake(const SoldierAuthoring& a) override {
        AddComponent(GetEntity(TransformUsageFlags::Dynamic),
                     SoldierComponent{a.health, GetEntity(a.shell, TransformUsageFlags::Dynamic)});
    }
};
struct ZoneBaker : Baker<ZoneAuthoring> {
    void Bake(const ZoneAuthoring& a) override {
        AddComponent(GetEntity(TransformUsageFlags::Dynamic), ZoneComponent{GetEntity(a.guard, TransformUsageFlags::Dynamic)});
    }
};
struct ShellBaker : Baker<ShellAuthoring> {
    void Bake(const ShellAuthoring& a) override {
        AddComponent(GetEntity(TransformUsageFlags::Dynamic), ShellComponent{a.speed});
    }
};

// A routine of a surviving object that takes the game to another scene the way a loading screen
// does: hold the load, report its progress each frame, let it through at 0.9, wait for it.
Routine LoadThroughScreen(SceneRuntime* runtime, std::string scene, std::vector<float>* reports, Journal* journal) {
    // The scene name is taken by value because the coroutine keeps its parameters across waits;
    // runtime, reports and journal are bare pointers and must outlive it.
    std::shared_ptr<SceneLoadOperation> load = runtime->LoadSceneAsync(scene);
    if (!load) co_return;
    load->allowSceneActivation = false;
    // Progress is tested before it is reported, so with values 0, 0, 0.9 the list gets two zeros
    // and 0.9 ends the loop unreported. The isDone check ends the loop for a load that finishes
    // without stopping at 0.9.
    while (!load->isDone() && load->progress() < 0.9f) {
        reports->push_back(load->progress());
        co_await NextFrame{};
    }
    load->allowSceneActivation = true;
    // The routine goes on in the frame after the swap, so the name read below is already the new
    // scene's.
    co_await load;
    journal->push_back("loaded " + runtime->ActiveScene().Name());
}

// Collects error-level log lines for as long as it lives and puts the former sink back on
// destruction. The sink holds this object's address, so it must stay in place, and nested captures
// must end in reverse order.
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

}  // namespace

ECS_ENTITY_FIELDS(SoldierComponent, shell);
ECS_ENTITY_FIELDS(ZoneComponent, guard);

// Members are built in declaration order and destroyed in reverse: the database needs the registry
// and the content folder, the runtime takes pointers to the database, bakers, world and time, and
// the loop takes the runtime. Moving a member above something it uses can break construction or
// teardown.
class SceneLoading : public ::testing::Test {
protected:
    SceneLoading() {
        gJournal = &journal;
        // Registration and the file writes come before LoadTemplates, because the template files
        // name script types such as ShellAuthoring, and Soldier.json refers to shells/Shell.
        RegisterEngineScripts(registry);
        registry.Register<Probe>("Probe");
        registry.Register<SoldierAuthoring>("SoldierAuthoring");
        registry.Register<ZoneAuthoring>("ZoneAuthoring");
        registry.Register<ShellAuthoring>("ShellAuthoring");
        bakers.Register<SoldierBaker>();
        bakers.Register<ZoneBaker>();
        bakers.Register<ShellBaker>();
        AddTransformSystems(world);

        content.Write("templates/shells/Shell.json", R"({ "scripts": [ { "type": "ShellAuthoring", "speed": 80 } ] })");
        content.Write("templates/units/Soldier.json", R"({
  "scripts": [ { "type": "SoldierAuthoring", "health": 50, "shell": { "template": "shells/Shell" } } ]
})");
        content.Write("scenes/First.json", R"({ "objects": [
  { "name": "Keeper", "scripts": [ { "type": "Probe", "label": "keeper" } ] },
  { "name": "Stays", "scripts": [ { "type": "Probe", "label": "first" } ] } ] })");
        // The zone's guard is the path Battlefield/Soldier, though the included object is given no
        // name here; the reference resolves through the name Soldier from the template.
        // Battlefield's z of 10 lets the tests tell local placement from scene placement.
        content.Write("scenes/Second.json", R"({ "objects": [
  { "name": "Fresh", "scripts": [ { "type": "Probe", "label": "second" } ] },
  { "name": "Battlefield", "position": [0, 0, 10], "scripts": [ { "type": "EntityContent" } ], "children": [
      { "include": "units/Soldier", "position": [5, 0, 2] },
      { "name": "Zone", "position": [1, 0, 1], "scripts": [
          { "type": "ZoneAuthoring", "guard": { "object": "Battlefield/Soldier" } },
          { "type": "Probe", "label": "authoring" } ] } ] } ] })");
        // The unknown type stands on the file's second line, which is what the Broken.json:2:
        // check relies on.
        content.Write("scenes/Broken.json", R"({ "objects": [
  { "name": "Bad", "scripts": [ { "type": "NoSuchScript" } ] } ] })");
        // Kept for a test to check, since ASSERT macros return from the function and cannot be
        // used in a constructor.
        templateErrors = database.LoadTemplates();
    }
    ~SceneLoading() override { gJournal = nullptr; }

    void Frame() { loop.Frame(1.0 / 60.0); }
    int Count(const std::string& line) const { return int(std::count(journal.begin(), journal.end(), line)); }

    Journal journal;
    std::vector<ContentError> templateErrors;
    scenetest::TempContent content;
    ScriptRegistry registry;
    BakerRegistry bakers;
    ContentDatabase database{registry, content.Root()};
    TimeState time;
    World world;
    Input input;
    SceneRuntime runtime{SceneRuntime::Settings{&database, &bakers, &world, &time}};
    GameLoop loop{runtime, &world, &input};
};

TEST_F(SceneLoading, HeldBackLoadStopsAtNinetyAndReplacesTheSceneWhenAllowed) {
    ASSERT_TRUE(templateErrors.empty());
    ASSERT_TRUE(runtime.LoadScene("First"));
    GameObject* keeper = runtime.ActiveScene().Find("Keeper");
    ASSERT_TRUE(keeper);
    runtime.DontDestroyOnLoad(*keeper);

    std::shared_ptr<SceneLoadOperation> load = runtime.LoadSceneAsync("Second");
    ASSERT_TRUE(load);
    load->allowSceneActivation = false;
    std::vector<float> progress{load->progress()};
    // Four frames: the first completes the reading and brings 0.9, and the other three show that a
    // held load stays there while the old scene keeps updating.
    for (int i = 0; i < 4; ++i) {
        Frame();
        progress.push_back(load->progress());
        EXPECT_FALSE(load->isDone());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_EQ(runtime.ActiveScene().Name(), "First");
    EXPECT_EQ(Count("first Update"), 4);

    load->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(runtime.ActiveScene().Name(), "Second");
    EXPECT_EQ(Count("first OnDestroy"), 1);
    EXPECT_EQ(Count("second Awake"), 1);

    // The surviving object was never ended and goes on running in the new scene.
    EXPECT_EQ(Count("keeper OnDestroy"), 0);
    EXPECT_EQ(&keeper->GetScene(), &runtime.PersistentScene());
    const int keeperUpdates = Count("keeper Update");
    Frame();
    EXPECT_EQ(Count("keeper Update"), keeperUpdates + 1);
    // The scene came in at the end of the frame before, so this is the first frame in which its
    // probe updates.
    EXPECT_EQ(Count("second Update"), 1);
}

TEST_F(SceneLoading, RoutinePollsTheLoadEachFrameAndLetsItThroughAtNinety) {
    ASSERT_TRUE(runtime.LoadScene("First"));
    GameObject& screen = *runtime.ActiveScene().Find("Keeper");
    runtime.DontDestroyOnLoad(screen);
    std::vector<float> reports;
    Frame();
    screen.GetScript<Probe>()->StartCoroutine(LoadThroughScreen(&runtime, "Second", &reports, &journal));
    EXPECT_EQ(reports, std::vector<float>{0.0f});  // the first report comes at once
    Frame();  // reports 0 again; the scene is read at this frame's end
    EXPECT_EQ(reports, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(runtime.ActiveScene().Name(), "First");
    Frame();  // sees 0.9, lets it through; replaced at this frame's end
    EXPECT_EQ(runtime.ActiveScene().Name(), "Second");
    EXPECT_EQ(Count("loaded Second"), 0);
    Frame();
    EXPECT_EQ(Count("loaded Second"), 1);
    EXPECT_EQ(reports, (std::vector<float>{0.0f, 0.0f}));  // never 0.9 or more
}

TEST_F(SceneLoading, NameThatIsNoSceneIsRefused) {
    ASSERT_TRUE(runtime.LoadScene("First"));
    // A wrong letter case, a template's name and a path leading back to an existing scene are
    // refused just like an unknown name.
    for (const char* name : {"Nope", "", "../scenes/First", "first", "Shell"}) {
        SCOPED_TRACE(name);
        // Made anew for each name, so the count of two is one error from LoadSceneAsync and one
        // from LoadScene.
        CapturedErrors errors;
        EXPECT_EQ(runtime.LoadSceneAsync(name), nullptr);
        EXPECT_FALSE(runtime.LoadScene(name));
        ASSERT_EQ(errors.lines.size(), 2u);
        EXPECT_NE(errors.lines[0].find("'" + std::string(name) + "'"), std::string::npos) << errors.lines[0];
        Frame();
        EXPECT_EQ(runtime.ActiveScene().Name(), "First");
    }
    EXPECT_EQ(Count("first OnDestroy"), 0);
}

TEST_F(SceneLoading, SceneWithErrorsFailsTheLoadAndKeepsTheCurrentOne) {
    ASSERT_TRUE(runtime.LoadScene("First"));
    CapturedErrors errors;
    std::shared_ptr<SceneLoadOperation> load = runtime.LoadSceneAsync("Broken");
    ASSERT_TRUE(load);
    Frame();
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(runtime.ActiveScene().Name(), "First");
    EXPECT_EQ(Count("first OnDestroy"), 0);
    ASSERT_GE(errors.lines.size(), 2u);
    // The line at index 1 carries the file, line number and offending type, so the order of the
    // messages matters here.
    EXPECT_NE(errors.lines[1].find("Broken.json:2:"), std::string::npos) << errors.lines[1];
    EXPECT_NE(errors.lines[1].find("NoSuchScript"), std::string::npos) << errors.lines[1];
}

TEST_F(SceneLoading, EntityContentBecomesTheScenesLiveEntitiesAndLeavesWithIt) {
    EntityManager& em = world.GetEntityManager();
    const Entity systemOwned = em.CreateEntity<ShellComponent>();  // like a system's singleton

    ASSERT_TRUE(runtime.LoadScene("Second"));
    EntityQuery soldiers = QueryBuilder().WithAll<SoldierComponent>().Build(em);
    EntityQuery zones = QueryBuilder().WithAll<ZoneComponent>().Build(em);
    ASSERT_EQ(soldiers.CalculateEntityCount(), 1);
    ASSERT_EQ(zones.CalculateEntityCount(), 1);
    const Entity soldier = soldiers.ToEntityArray()[0];
    const Entity zone = zones.ToEntityArray()[0];

    // Placed where the objects stand in the scene, under their parent's placement.
    EXPECT_EQ(em.GetComponentData<LocalTransform>(soldier).Position, float3(5, 0, 12));
    // Parent and child offsets add up: z is 10 + 1 = 11 for the zone and 10 + 2 = 12 for the
    // soldier.
    EXPECT_EQ(em.GetComponentData<LocalTransform>(zone).Position, float3(1, 0, 11));
    // A reference between two placed trees points at the live entity; a template stays a template.
    EXPECT_EQ(em.GetComponentData<ZoneComponent>(zone).guard, soldier);
    const Entity shellTemplate = em.GetComponentData<SoldierComponent>(soldier).shell;
    EXPECT_TRUE(em.HasComponent<Prefab>(shellTemplate));
    EXPECT_FALSE(em.HasComponent<Prefab>(soldier));
    EXPECT_EQ(em.GetComponentData<SoldierComponent>(soldier).health, 50.0f);

    // The authoring objects are data: kept for references, never run.
    GameObject* zoneObject = runtime.ActiveScene().Roots()[1]->FindChild("Zone");
    ASSERT_TRUE(zoneObject);
    EXPECT_EQ(zoneObject->GetTransform().localPosition, float3(1, 0, 1));
    Frame();
    EXPECT_EQ(Count("authoring Awake"), 0);
    EXPECT_EQ(Count("second Update"), 1);

    const Entity shot = em.Instantiate(shellTemplate);  // made during play from the scene's template
    ASSERT_TRUE(runtime.LoadScene("First"));
    EXPECT_FALSE(em.Exists(soldier));
    EXPECT_FALSE(em.Exists(zone));
    EXPECT_FALSE(em.Exists(shellTemplate));
    EXPECT_FALSE(em.Exists(shot));
    EXPECT_TRUE(em.Exists(systemOwned));
    // Only systemOwned is left: soldier, zone, template and the shot made from it all went with
    // the scene.
    EXPECT_EQ(em.EntityCount(), 1);
}
