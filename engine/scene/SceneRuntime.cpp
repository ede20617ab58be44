/*
 * Runs the scripts of two scenes, the active one and a persistent one that outlives scene changes.
 * Changes to objects and scripts wake scripts and bring their enable callbacks in line at once,
 * while the Run and Tick methods work on snapshots of the scripts. The flags awoken_,
 * enableCalled_, started_ and destroyed_ on a script decide which callbacks it may still get.
 * Destroy calls and background loads queue up for EndFrame, as does a scene replacement asked for
 * while phase_ is above zero.
 */
#include "engine/scene/SceneRuntime.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/ecs/World.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/Baker.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/EntityContent.h"

namespace eng {

namespace {

// A chain of objects creating objects in their Start is followed this many rounds within one
// frame; what is left starts in the next frame.
constexpr int kMaxStartRounds = 16;

// Parents come before children, inactive objects included. Callers walk this separate list, so
// callbacks may add scripts or objects meanwhile.
void CollectScripts(const GameObject& object, std::vector<Script*>& out) {
    for (const auto& s : object.Scripts()) out.push_back(s.get());
    for (const auto& c : object.Children()) CollectScripts(*c, out);
}

void CollectScripts(const Scene& scene, std::vector<Script*>& out) {
    for (const auto& r : scene.Roots()) CollectScripts(*r, out);
}

// Scripts of inactive objects are never enabled and hold no routines, so the per-frame phases
// skip inactive subtrees; a scene's baked entity content (thousands of deactivated unit trees)
// then costs nothing per frame.
void CollectActiveScripts(const GameObject& object, std::vector<Script*>& out) {
    if (!object.ActiveSelf()) return;
    for (const auto& s : object.Scripts()) out.push_back(s.get());
    for (const auto& c : object.Children()) CollectActiveScripts(*c, out);
}

// Callbacks run inside a phase; scene changes asked for meanwhile wait for the end of the frame,
// so no callback's own scene is freed under it.
class SceneRuntimePhase {
public:
    // A depth and not a flag, because phases nest: an Update that instantiates an object enters
    // Refresh, which opens its own phase inside RunUpdates.
    explicit SceneRuntimePhase(int& depth) : depth_(depth) { ++depth_; }
    ~SceneRuntimePhase() { --depth_; }
    SceneRuntimePhase(const SceneRuntimePhase&) = delete;
    SceneRuntimePhase& operator=(const SceneRuntimePhase&) = delete;

private:
    int& depth_;
};

}  // namespace

SceneRuntime::SceneRuntime() : SceneRuntime(Settings{}) {}

SceneRuntime::SceneRuntime(Settings settings)
    : settings_(settings),
      time_(settings.time ? *settings.time : TimeState::Default()),
      active_(std::make_unique<Scene>()),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    active_->runtime_ = this;
    persistent_->runtime_ = this;
}

SceneRuntime::~SceneRuntime() {
    SceneRuntimePhase phase(phase_);
    EndScene(*active_, true);
    EndScene(*persistent_, false);
    // The queue and the marks hold raw pointers into the two scenes, so they are emptied before
    // the scenes are freed.
    destroyQueue_.clear();
    marked_.clear();
    loads_.clear();
    // Scripts' destructors may still ask for the active scene.
    active_.reset();
    persistent_.reset();
}

World* SceneRuntime::TargetWorld() const {
    return settings_.world ? settings_.world : World::DefaultGameObjectInjectionWorld;
}

std::vector<Script*> SceneRuntime::AllScripts() const {
    std::vector<Script*> scripts;
    for (const auto& r : active_->Roots()) CollectActiveScripts(*r, scripts);
    for (const auto& r : persistent_->Roots()) CollectActiveScripts(*r, scripts);
    return scripts;
}

void SceneRuntime::Awaken(const std::vector<Script*>& scripts) {
    for (Script* s : scripts) {
        // The script's enabled state is not asked for, so a disabled script on an active object
        // still gets Awake. One on an inactive object is left for a later Refresh.
        if (s->awoken_ || s->destroyed_ || !s->gameObject_->ActiveInHierarchy()) continue;
        // Set before the call, so that an Awake leading back into Refresh is not run twice.
        s->awoken_ = true;
        s->Awake();
    }
}

// Compares the state the script should be in with enableCalled_, so repeated calls without a
// change run no callback, and OnEnable and OnDisable alternate.
void SceneRuntime::Sync(Script& s) {
    const bool live = s.awoken_ && !s.destroyed_ && s.IsActiveAndEnabled();
    if (live && !s.enableCalled_) {
        s.enableCalled_ = true;
        s.OnEnable();
    } else if (!live && s.enableCalled_) {
        s.enableCalled_ = false;
        s.OnDisable();
    }
    // A script that is merely disabled keeps its routines; they stop once its object is inactive.
    if (s.routines_ && !s.gameObject_->ActiveInHierarchy()) s.routines_->StopAll();
}

void SceneRuntime::Refresh(GameObject& root) {
    SceneRuntimePhase phase(phase_);
    std::vector<Script*> scripts;
    CollectScripts(root, scripts);
    // Waking is a pass of its own, so OnEnable can rely on Awake having run across the active part
    // of the tree.
    Awaken(scripts);
    for (Script* s : scripts) Sync(*s);
}

void SceneRuntime::ObjectCreated(GameObject& object) { Refresh(object); }

void SceneRuntime::HierarchyChanged(GameObject& object) { Refresh(object); }

void SceneRuntime::ScriptAdded(Script& script) {
    SceneRuntimePhase phase(phase_);
    Awaken({&script});
    Sync(script);
}

void SceneRuntime::EnabledChanged(Script& script) {
    SceneRuntimePhase phase(phase_);
    Sync(script);
}

void SceneRuntime::StartScene(Scene& scene) {
    scene.runtime_ = this;
    sceneStarting.Invoke(scene);
    std::vector<Script*> scripts;
    CollectScripts(scene, scripts);
    Awaken(scripts);
    for (Script* s : scripts) Sync(*s);
}

void SceneRuntime::EndScene(Scene& scene, bool started) {
    std::vector<Script*> scripts;
    CollectScripts(scene, scripts);
    for (Script* s : scripts) {
        // The whole scene goes through OnDisable before the first OnDestroy, so a disable callback
        // still meets scripts that have not been torn down.
        if (!s->enableCalled_) continue;
        s->enableCalled_ = false;
        s->OnDisable();
    }
    for (Script* s : scripts) {
        // Moved to the persistent scene by a disable callback.
        if (&s->gameObject_->GetScene() != &scene) continue;
        if (s->routines_) s->routines_->StopAll();
        const bool wasAwake = s->awoken_ && !s->destroyed_;
        // Set before OnDestroy so that Sync cannot enable the script again. One that never woke
        // gets no OnDestroy.
        s->destroyed_ = true;
        if (wasAwake) s->OnDestroy();
    }
    if (started) sceneEnded.Invoke(scene);
    // Objects still queued are about to be freed with the scene; left in the queue, their pointers
    // would dangle.
    std::erase_if(destroyQueue_, [&](GameObject* o) {
        if (&o->GetScene() != &scene) return false;
        marked_.erase(o);
        return true;
    });
    scene.runtime_ = nullptr;
}

void SceneRuntime::Activate(std::unique_ptr<Scene> next) {
    SceneRuntimePhase phase(phase_);
    // The old scene's callbacks run while its objects and entities still exist, and the new scene
    // is baked before its scripts wake, so Awake finds the entities in place. Without a world both
    // entity steps are skipped.
    EndScene(*active_, true);
    World* world = TargetWorld();
    if (world) EntityContent::DestroySceneEntities(world->GetEntityManager());
    active_ = std::move(next);  // frees the old scene's objects
    if (world) {
        static const BakerRegistry noBakers;
        EntityContent::BakeScene(*active_, world->GetEntityManager(), settings_.bakers ? *settings_.bakers : noBakers);
    }
    StartScene(*active_);
}

void SceneRuntime::ReplaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (phase_ > 0) {
        loads_.push_back(PendingLoad{nullptr, std::move(scene)});
        return;
    }
    Activate(std::move(scene));
}

bool SceneRuntime::HasScene(std::string_view name) const {
    // BuildScene dereferences settings_.content, so its callers depend on this test having passed.
    if (!settings_.content || name.empty()) return false;
    for (const std::string& n : settings_.content->SceneNames())
        if (n == name) return true;
    return false;
}

std::unique_ptr<Scene> SceneRuntime::BuildScene(std::string_view name) {
    std::vector<ContentError> errors;
    std::unique_ptr<Scene> scene = settings_.content->LoadScene(name, errors);
    if (scene) return scene;
    Log::Error("Scene '" + std::string(name) + "' has errors and is not loaded:");
    for (const ContentError& e : errors) Log::Error(e.ToString());
    return nullptr;
}

bool SceneRuntime::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Cannot load scene '" + std::string(name) + "': there is no such scene");
        return false;
    }
    std::unique_ptr<Scene> scene = BuildScene(name);
    if (!scene) return false;
    // Called from a callback, this only queues the scene, so a true result does not mean that it
    // is active yet.
    ReplaceScene(std::move(scene));
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneRuntime::LoadSceneAsync(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Cannot load scene '" + std::string(name) + "': there is no such scene");
        return nullptr;
    }
    auto operation = std::make_shared<SceneLoadOperation>(std::string(name));
    loads_.push_back(PendingLoad{operation, nullptr});
    return operation;
}

void SceneRuntime::Destroy(GameObject& object) {
    if (object.GetScene().Runtime() != this) {
        Log::Error("Destroy: '" + object.name + "' is not in a scene this runtime runs; nothing is destroyed");
        return;
    }
    // A descendant of a marked object is not queued, as it goes with its ancestor. Child first and
    // then parent queues both, which ProcessDestroyQueue sorts out.
    if (IsMarkedForDestroy(object)) return;
    marked_.insert(&object);
    destroyQueue_.push_back(&object);
}

bool SceneRuntime::IsMarkedForDestroy(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (marked_.count(o)) return true;
    return false;
}

void SceneRuntime::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->Parent()) root = root->Parent();
    Scene& scene = root->GetScene();
    if (&scene == persistent_.get()) return;
    if (scene.Runtime() != this) {
        Log::Error("DontDestroyOnLoad: '" + object.name + "' is not in a scene this runtime runs");
        return;
    }
    // The whole tree moves, even when a child was passed. Both scenes have this runtime, so the
    // move itself runs no callbacks.
    scene.MoveRoot(*root, *persistent_);
}

GameObject& SceneRuntime::Instantiate(const GameObject& original, GameObject* parent) {
    Scene& target = parent ? parent->GetScene() : *active_;
    return target.Instantiate(original, parent);
}

GameObject& SceneRuntime::Instantiate(const GameObject& original, const float3& position, const quaternion& rotation,
                                      GameObject* parent) {
    Scene& target = parent ? parent->GetScene() : *active_;
    return target.Instantiate(original, position, rotation, parent);
}

void SceneRuntime::RunStarts() {
    SceneRuntimePhase phase(phase_);
    for (int round = 0; round < kMaxStartRounds; ++round) {
        // If A's Start creates B and B's creates C, all active and enabled, they start in rounds
        // one, two and three of the same frame.
        std::vector<Script*> ready;
        for (Script* s : AllScripts())
            if (!s->started_ && s->enableCalled_) ready.push_back(s);
        if (ready.empty()) return;
        for (Script* s : ready) {
            // An earlier Start may have disabled it.
            if (s->started_ || !s->enableCalled_) continue;
            s->started_ = true;
            s->Start();
        }
    }
}

void SceneRuntime::RunUpdates() {
    SceneRuntimePhase phase(phase_);
    std::vector<Script*> scripts = AllScripts();
    // The flags are read at each script's turn, so an Update that disables a later script also
    // prevents that script's Update in this pass.
    for (Script* s : scripts)
        if (s->started_ && s->enableCalled_) s->Update();
}

void SceneRuntime::RunLateUpdates() {
    SceneRuntimePhase phase(phase_);
    std::vector<Script*> scripts = AllScripts();
    for (Script* s : scripts)
        if (s->started_ && s->enableCalled_) s->LateUpdate();
}

void SceneRuntime::TickRoutines() {
    SceneRuntimePhase phase(phase_);
    std::vector<Script*> scripts = AllScripts();
    // Neither started_ nor enableCalled_ is asked for, so routines go on while their script is
    // disabled on an active object.
    for (Script* s : scripts)
        if (s->routines_ && !s->destroyed_) s->routines_->TickFrame();
}

void SceneRuntime::TickEndOfFrameRoutines() {
    SceneRuntimePhase phase(phase_);
    std::vector<Script*> scripts = AllScripts();
    for (Script* s : scripts)
        if (s->routines_ && !s->destroyed_) s->routines_->TickEndOfFrame();
}

void SceneRuntime::EndFrame() {
    SceneRuntimePhase phase(phase_);
    // Destruction comes first. A scene change asked for by its callbacks is queued, because a
    // phase is open, and ProcessLoads can take it up right after.
    ProcessDestroyQueue();
    ProcessLoads();
}

void SceneRuntime::ProcessDestroyQueue() {
    // Objects marked by destroy callbacks go in a further round.
    while (!destroyQueue_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(destroyQueue_);
        std::vector<GameObject*> roots;
        for (GameObject* o : batch) {
            bool covered = false;
            // With child C and parent P both queued, C finds P marked and is left out of roots.
            // Otherwise its scripts would be collected twice, and C could be touched after P had
            // freed it.
            for (const GameObject* p = o->Parent(); p && !covered; p = p->Parent()) covered = marked_.count(p) > 0;
            if (!covered) roots.push_back(o);
        }
        std::vector<Script*> scripts;
        for (GameObject* r : roots) CollectScripts(*r, scripts);
        for (Script* s : scripts) {
            if (!s->enableCalled_) continue;
            s->enableCalled_ = false;
            s->OnDisable();
        }
        for (Script* s : scripts) {
            if (s->routines_) s->routines_->StopAll();
            const bool wasAwake = s->awoken_ && !s->destroyed_;
            s->destroyed_ = true;
            if (wasAwake) s->OnDestroy();
        }
        for (GameObject* r : roots) r->GetScene().DestroyImmediate(*r);
        // The marks last until the callbacks are over, so a Destroy on part of a dying tree
        // returns early instead of queueing it again.
        for (GameObject* o : batch) marked_.erase(o);
    }
}

void SceneRuntime::ProcessLoads() {
    while (!loads_.empty()) {
        PendingLoad& front = loads_.front();
        if (front.operation) {
            SceneLoadOperation& operation = *front.operation;
            if (!front.scene) {
                // Built once and kept in the entry, so a held load is not read again in later
                // frames.
                front.scene = BuildScene(operation.sceneName_);
                if (!front.scene) {
                    operation.failed_ = true;
                    operation.done_ = true;
                    loads_.pop_front();
                    continue;
                }
                operation.progress_ = 0.9f;
            }
            if (!operation.allowSceneActivation) return;
        }
        // Taken out of the queue before Activate, whose callbacks may push further loads.
        PendingLoad load = std::move(front);
        loads_.pop_front();
        Activate(std::move(load.scene));
        if (load.operation) {
            // Completed after Activate, so callbacks run by the switch still see 0.9 and not done.
            load.operation->progress_ = 1.0f;
            load.operation->done_ = true;
        }
        return;  // one scene change per frame
    }
}

}  // namespace eng
