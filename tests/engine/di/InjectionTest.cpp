/*
 * Runs small scenes through the real scene runtime and checks what dependency injection does to
 * their scripts, and when. Installer scripts fill a scene's container, fields and initializers
 * declared in static Inject functions are served from it, and only then do Awake, OnEnable and
 * Start follow. Scripts write their callbacks into a shared journal, which the tests compare as a
 * whole to prove the order. Missing bindings are checked through the error lines they log, since
 * the scene is expected to start regardless.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/di/SceneInjection.h"
#include "engine/input/Input.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"

using namespace eng;

namespace {

using Journal = std::vector<std::string>;

// Base of the test scripts: notes its callbacks as "<label> <callback>".
class Noting : public Script {
public:
    // Leaves the journal null, which makes Note do nothing; tests that only look at injected
    // pointers create their scripts this way.
    Noting() = default;
    Noting(Journal* journal, std::string label) : journal(journal), label(std::move(label)) {}
    Journal* journal = nullptr;
    std::string label;
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Note(const std::string& what) const {
        if (journal) journal->push_back(label + " " + what);
    }
};

// Shaped like the game-flow objects: an event others listen to.
class StatusHandler : public Noting {
public:
    using Noting::Noting;
    Event<> Defeated;
};

// Subscribes when enabled, relying on its injected field.
class Pauser : public Noting {
public:
    using Noting::Noting;
    StatusHandler* statusHandler = nullptr;
    void OnEnable() override {
        // The journal text records whether injection came before enabling, so a change in stage
        // order shows up as a different entry. The null check below lets the script run without a
        // binding.
        Note(statusHandler ? "OnEnable, handler injected" : "OnEnable, no handler");
        if (statusHandler) statusHandler->Defeated += {this, &Pauser::Pause};
    }
    void OnDisable() override {
        // Removal names the same object and method pair that OnEnable added.
        if (statusHandler) statusHandler->Defeated -= {this, &Pauser::Pause};
    }
    void Pause() { Note("pauses"); }
    // The name given here is what error messages quote, as in "field 'statusHandler'", so the
    // tests for missing bindings depend on its spelling.
    static void Inject(InjectionType<Pauser>& t) { t.Field("statusHandler", &Pauser::statusHandler); }
};

// Subscribes once, in its injected initializer.
class LevelReporter : public Noting {
public:
    using Noting::Noting;
    StatusHandler* handler = nullptr;
    void OnEnable() override { Note("OnEnable"); }
    // Taking a reference means there must be a binding to pass: without one the call is skipped
    // altogether and handler stays null, whereas a field is merely left unset.
    void Initialize(StatusHandler& statusHandler) {
        Note("Initialize");
        handler = &statusHandler;
        statusHandler.Defeated += {this, &LevelReporter::Report};
    }
    void Report() { Note("reports"); }
    static void Inject(InjectionType<LevelReporter>& t) { t.Method("Initialize", &LevelReporter::Initialize); }
};

// Adds nothing to its base; it gives the tests a second bindable type, of which several instances
// can stand in one scene.
class Player : public Noting {
public:
    using Noting::Noting;
};

// Asks for the same type twice, once with an identifier and once without, so that a mix-up between
// the two kinds of binding would show in one of its fields.
class ClickSound : public Noting {
public:
    using Noting::Noting;
    Player* audioPlayer = nullptr;  // the shared one, by identifier
    Player* anyPlayer = nullptr;    // one bound without an identifier
    static void Inject(InjectionType<ClickSound>& t) {
        t.Field("audioPlayer", &ClickSound::audioPlayer, "buttonSoundPlayer");
        t.Field("anyPlayer", &ClickSound::anyPlayer);
    }
};

// A derived script that declares nothing gets its base's points; one that declares its own
// takes the base's first.
class QuietPauser : public Pauser {
public:
    using Pauser::Pauser;
};
class LoudPauser : public Pauser {
public:
    using Pauser::Pauser;
    Player* speaker = nullptr;
    // This function hides Pauser::Inject, so the base's points have to be pulled in explicitly;
    // without the Base call statusHandler would not be declared for this type. QuietPauser needs
    // no such call, as it inherits the static function itself.
    static void Inject(InjectionType<LoudPauser>& t) {
        t.Base<Pauser>();
        t.Field("speaker", &LoudPauser::speaker);
    }
};

// Binds one existing object as the T of its scene, under an identifier if one is given. The
// instance is a plain pointer to an object owned elsewhere, in these tests a script in the same
// scene. A null instance is allowed here and leads to a logged error that calls it unset.
template <class T>
class SingletonInstaller : public Installer {
public:
    SingletonInstaller() = default;
    SingletonInstaller(Journal* journal, T* instance, std::string id = {})
        : instance(instance), id(std::move(id)), journal(journal) {}
    T* instance = nullptr;
    std::string id;
    Journal* journal = nullptr;
    void InstallBindings() override {
        if (journal) journal->push_back("install");
        GetContainer().BindInstance<T>(instance, id);
    }
};

// Makes a button from a template under itself and injects it, as the spawn panel does.
class ButtonShower : public Noting {
public:
    using Noting::Noting;
    Container* container = nullptr;
    const GameObject* buttonTemplate = nullptr;
    GameObject* made = nullptr;
    void Start() override {
        // Instantiate already wakes and enables the copy, so its OnEnable runs before the next
        // line fills its fields. Injection does not repeat that callback.
        made = &Instantiate(*buttonTemplate, &GetGameObject());
        container->InjectGameObject(*made);
    }
    // No installer in these tests binds a Container: the scene's container answers this request
    // with itself.
    static void Inject(InjectionType<ButtonShower>& t) { t.Field("container", &ButtonShower::container); }
};

// Swaps the log sink for its own lifetime and collects error lines; lines of other levels are
// dropped, not passed on. The sink captures this object's address, so the destructor must put the
// previous one back before the object goes away.
class CapturedErrors {
public:
    CapturedErrors() {
        previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) lines.emplace_back(line);
        });
    }
    ~CapturedErrors() { Log::SetSink(previous_); }
    // True if a single line contains all the parts, in whatever order. Parts spread over two lines
    // do not count, which ties the script, the field and the type to one message.
    bool Has(std::initializer_list<std::string_view> parts) const {
        for (const std::string& line : lines) {
            bool all = true;
            for (std::string_view p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

// Holds a runtime with injection attached before any scene is started, so that each ReplaceScene
// in the tests goes through it. Member order matters: the journal, clock, input and runtime are
// declared ahead of the members that point to them, and are therefore destroyed after them.
class Injection : public ::testing::Test {
protected:
    void Frame() { loop.Frame(1.0 / 60.0); }
    // Empties the journal as it returns it, so the next comparison sees only what was noted since.
    Journal Take() { return std::exchange(journal, {}); }

    Journal journal;
    TimeState time;
    Input input;
    SceneRuntime runtime{SceneRuntime::Settings{nullptr, nullptr, nullptr, &time}};
    SceneInjection injection{runtime};
    GameLoop loop{runtime, nullptr, &input};
};

}  // namespace

TEST_F(Injection, InstallersBindThenInjectionThenCreationEnableAndStartCallbacks) {
    auto scene = std::make_unique<Scene>("Battle");
    // The listeners stand before the handler and the installer in the hierarchy: the order of
    // objects does not matter, the order of the stages does.
    scene->CreateObject("Pause").AddScript<Pauser>(&journal, "pauser");
    scene->CreateObject("Analytics").AddScript<LevelReporter>(&journal, "reporter");
    StatusHandler& status = scene->CreateObject("Status").AddScript<StatusHandler>(&journal, "status");
    scene->CreateObject("Installers").AddScript<SingletonInstaller<StatusHandler>>(&journal, &status);
    // Taken before the move, which leaves the unique_ptr empty; the scene itself stays at the same
    // address.
    Scene& running = *scene;
    runtime.ReplaceScene(std::move(scene));

    // "install" leads although its object was created last. Within the Awake and OnEnable stages
    // the scripts follow creation order, and Start is absent until a frame runs.
    EXPECT_EQ(Take(), (Journal{"install", "reporter Initialize", "pauser Awake", "reporter Awake", "status Awake",
                               "pauser OnEnable, handler injected", "reporter OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"pauser Start", "reporter Start", "status Start"}));

    // The initializer subscribed before any enable callback, so its listener comes first.
    status.Defeated.Invoke();
    EXPECT_EQ(Take(), (Journal{"reporter reports", "pauser pauses"}));
    ASSERT_TRUE(injection.ContainerOf(running));
    EXPECT_EQ(injection.ContainerOf(running)->Resolve<StatusHandler>(), &status);
}

TEST_F(Injection, IdentifiedBindingServesOnlyRequestsWithItsIdentifier) {
    struct Case {
        const char* name;
        bool bindShared;  // under "buttonSoundPlayer"
        bool bindPlain;   // without an identifier
    };
    for (const Case& c : {Case{"shared only", true, false}, Case{"plain only", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        // One capture per case, so an error logged by an earlier case cannot satisfy a later
        // check.
        CapturedErrors errors;
        auto scene = std::make_unique<Scene>("Menu");
        Player& shared = scene->CreateObject("Shared").AddScript<Player>();
        Player& plain = scene->CreateObject("Plain").AddScript<Player>();
        ClickSound& click = scene->CreateObject("Button").AddScript<ClickSound>();
        GameObject& installers = scene->CreateObject("Installers");
        if (c.bindShared) installers.AddScript<SingletonInstaller<Player>>(nullptr, &shared, "buttonSoundPlayer");
        if (c.bindPlain) installers.AddScript<SingletonInstaller<Player>>(nullptr, &plain);
        runtime.ReplaceScene(std::move(scene));

        // There is no fallback in either direction: with "shared only", anyPlayer stays null
        // although a Player is bound, and with "plain only" the same goes for audioPlayer.
        EXPECT_EQ(click.audioPlayer, c.bindShared ? &shared : nullptr);
        EXPECT_EQ(click.anyPlayer, c.bindPlain ? &plain : nullptr);
        // Compares for equality with the missing binding, so an error logged despite a good
        // binding fails too.
        EXPECT_EQ(errors.Has({"ClickSound on 'Button'", "field 'audioPlayer'", "\"buttonSoundPlayer\""}), !c.bindShared);
        EXPECT_EQ(errors.Has({"ClickSound on 'Button'", "field 'anyPlayer'", "Player"}), !c.bindPlain);
    }
}

TEST_F(Injection, MissingBindingIsNamedAndTheSceneStillStarts) {
    CapturedErrors errors;
    auto scene = std::make_unique<Scene>("Battle");
    Pauser& pauser = scene->CreateObject("Flow").AddScript<Pauser>(&journal, "pauser");
    LevelReporter& reporter = scene->CreateObject("Analytics").AddScript<LevelReporter>(&journal, "reporter");
    // The installer is present but has nothing to bind, so three errors are expected: its own, and
    // one for each script that wanted the handler.
    scene->CreateObject("Installers").AddScript<SingletonInstaller<StatusHandler>>(nullptr, nullptr);
    runtime.ReplaceScene(std::move(scene));
    Frame();

    EXPECT_TRUE(errors.Has({"SingletonInstaller", "'Installers'", "StatusHandler", "unset"}));
    EXPECT_TRUE(errors.Has({"Pauser on 'Flow'", "field 'statusHandler'", "StatusHandler", "stays unset"}));
    EXPECT_TRUE(errors.Has({"LevelReporter on 'Analytics'", "initializer 'Initialize'", "not called"}));
    EXPECT_EQ(pauser.statusHandler, nullptr);
    EXPECT_EQ(reporter.handler, nullptr);
    EXPECT_EQ(Take(), (Journal{"pauser Awake", "reporter Awake", "pauser OnEnable, no handler", "reporter OnEnable",
                               "pauser Start", "reporter Start"}));
}

TEST_F(Injection, InstantiatedObjectIsInjectedWithItsChildrenOnRequest) {
    // This scene is not handed to the runtime, so the template scripts get no callbacks and every
    // journal entry below comes from the copy.
    Scene templates("Templates");
    GameObject& button = templates.CreateObject("Button");
    button.AddScript<Pauser>(&journal, "button");
    GameObject& badge = templates.CreateObject("Badge", &button);
    // The copy of the badge is inactive as well: it must be injected, yet it adds nothing to the
    // journal.
    badge.SetActive(false);
    badge.AddScript<Pauser>(&journal, "badge");

    auto scene = std::make_unique<Scene>("Battle");
    StatusHandler& status = scene->CreateObject("Status").AddScript<StatusHandler>();
    ButtonShower& shower = scene->CreateObject("Panel").AddScript<ButtonShower>();
    shower.buttonTemplate = &button;
    scene->CreateObject("Installers").AddScript<SingletonInstaller<StatusHandler>>(nullptr, &status);
    runtime.ReplaceScene(std::move(scene));
    // Start dereferences the container, so the test stops here rather than run a frame without it.
    ASSERT_TRUE(shower.container);
    // A single frame covers both the panel's Start and the Start of the button it makes.
    Frame();

    ASSERT_TRUE(shower.made);
    EXPECT_EQ(shower.made->Parent(), &shower.GetGameObject());
    std::vector<Pauser*> copies = shower.made->GetScriptsInChildren<Pauser>(true);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->statusHandler, &status);
    EXPECT_EQ(copies[1]->statusHandler, &status);  // inactive children too
    // The copy was enabled before it was injected, as its maker asked for it only afterwards.
    EXPECT_EQ(Take(), (Journal{"button Awake", "button OnEnable, no handler", "button Start"}));
    // The template itself is left alone.
    EXPECT_EQ(button.GetScript<Pauser>()->statusHandler, nullptr);
}

TEST_F(Injection, DerivedScriptsKeepTheirBasesInjectionPoints) {
    auto scene = std::make_unique<Scene>("Battle");
    StatusHandler& status = scene->CreateObject("Status").AddScript<StatusHandler>();
    Player& speaker = scene->CreateObject("Speaker").AddScript<Player>();
    QuietPauser& quiet = scene->CreateObject("Quiet").AddScript<QuietPauser>();
    LoudPauser& loud = scene->CreateObject("Loud").AddScript<LoudPauser>();
    GameObject& installers = scene->CreateObject("Installers");
    installers.AddScript<SingletonInstaller<StatusHandler>>(nullptr, &status);
    installers.AddScript<SingletonInstaller<Player>>(nullptr, &speaker);
    runtime.ReplaceScene(std::move(scene));

    EXPECT_EQ(quiet.statusHandler, &status);
    EXPECT_EQ(loud.statusHandler, &status);
    EXPECT_EQ(loud.speaker, &speaker);
}

TEST_F(Injection, EachSceneHasAContainerOfItsOwn) {
    auto first = std::make_unique<Scene>("First");
    StatusHandler& status = first->CreateObject("Status").AddScript<StatusHandler>();
    first->CreateObject("Installers").AddScript<SingletonInstaller<StatusHandler>>(nullptr, &status);
    runtime.ReplaceScene(std::move(first));
    ASSERT_TRUE(injection.ContainerOf(runtime.ActiveScene()));

    // Installed only after the first scene has started, so what it holds comes from the second
    // scene, which has no installer.
    CapturedErrors errors;
    auto second = std::make_unique<Scene>("Second");
    Pauser& pauser = second->CreateObject("Flow").AddScript<Pauser>();
    runtime.ReplaceScene(std::move(second));
    ASSERT_TRUE(injection.ContainerOf(runtime.ActiveScene()));
    EXPECT_EQ(pauser.statusHandler, nullptr);  // the first scene's binding went with it
    EXPECT_TRUE(errors.Has({"Pauser on 'Flow'", "statusHandler"}));
}
