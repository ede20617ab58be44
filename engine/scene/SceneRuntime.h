#pragma once
// Runs scenes: the active scene and the scene of objects that survive scene changes. It calls
// the scripts' callbacks, owns the end-of-frame destruction queue and loads scenes by name.
//
// Callbacks, for each script:
//   Awake      once, when its object is first active in the hierarchy (in a starting scene, a
//              copy, or a later activation), whether or not the script is enabled.
//   OnEnable   when it becomes enabled on an object active in the hierarchy; OnDisable when it
//              stops being so (script disabled, object or an ancestor deactivated, destroyed).
//   Start      once, before its first Update: at the start of the first frame in which it is
//              enabled and active.
//   Update / LateUpdate   every frame while enabled and active, once started.
//   OnDestroy  when its object is destroyed (end of the frame) or its scene is replaced, if it
//              was ever awoken.
// A batch of objects (a starting scene, a copy, an activated subtree) gets every creation
// callback first, then every enable callback, each in hierarchy order.
//
// A scene starts in this order: the runtime's sceneStarting listeners (dependency injection
// binds and injects there), the creation callbacks, the enable callbacks; the start callbacks
// follow at the beginning of the next frame, before the first Update.
//
// Scene changes happen at the end of a frame: the old scene's scripts get OnDisable and
// OnDestroy, the entities it brought into the default world are destroyed, the new scene's
// entity content is baked into that world (see EntityContent), and the new scene starts.
// Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/TimeState.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoadOperation.h"

namespace eng {

class BakerRegistry;
class ContentDatabase;
class World;

class SceneRuntime {
public:
    struct Settings {
        const ContentDatabase* content = nullptr;  // where scenes are loaded from by name
        const BakerRegistry* bakers = nullptr;     // bakes the scenes' entity content
        World* world = nullptr;                    // null: World::DefaultGameObjectInjectionWorld
        TimeState* time = nullptr;                 // null: TimeState::Default()
    };

    SceneRuntime();
    explicit SceneRuntime(Settings settings);
    // Ends both scenes with their disable and destroy callbacks.
    ~SceneRuntime();
    SceneRuntime(const SceneRuntime&) = delete;
    SceneRuntime& operator=(const SceneRuntime&) = delete;

    // Never null: an empty scene until one is loaded.
    Scene& ActiveScene() const { return *active_; }
    // Where DontDestroyOnLoad moves objects.
    Scene& PersistentScene() const { return *persistent_; }
    TimeState& Time() const { return time_; }

    // Called with each scene as it starts, before its creation callbacks, and as it ends, after
    // its destroy callbacks (before its objects are freed).
    Event<Scene&> sceneStarting;
    Event<Scene&> sceneEnded;

    // Replaces the active scene with `scene`: at once between frames; when called from a
    // callback, at the end of the frame (behind any load asked for earlier).
    void ReplaceScene(std::unique_ptr<Scene> scene);
    // Loads content/scenes/<name>.json and replaces the active scene with it, like ReplaceScene.
    // False, with an error line, for a name that is no scene or a file with errors.
    bool LoadScene(std::string_view name);
    // Starts loading a scene in the background of the coming frames (see SceneLoadOperation).
    // Null, with an error line, for a name that is no scene; nothing is replaced then.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    // Whether `name` is a scene of the content.
    bool HasScene(std::string_view name) const;

    // Marks the object (and its subtree) for destruction at the end of the frame.
    void Destroy(GameObject& object);
    bool IsMarkedForDestroy(const GameObject& object) const;
    // Moves the object's root, with its whole tree, into the persistent scene.
    void DontDestroyOnLoad(GameObject& object);
    // A copy of `original` in the active scene (or under `parent`, keeping its local placement),
    // with its creation and enable callbacks run before this returns.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const float3& position, const quaternion& rotation,
                            GameObject* parent = nullptr);

    // The frame's phases, for the game loop (see GameLoop for their order).
    void RunStarts();
    void RunUpdates();
    void TickRoutines();
    void RunLateUpdates();
    void TickEndOfFrameRoutines();
    // Destruction of the marked objects, then pending scene loads and activation.
    void EndFrame();

    // Called by scene objects of the scenes this runtime runs.
    void ObjectCreated(GameObject& object);
    void ScriptAdded(Script& script);
    void HierarchyChanged(GameObject& object);
    void EnabledChanged(Script& script);

private:
    struct PendingLoad {
        std::shared_ptr<SceneLoadOperation> operation;  // null for a ReplaceScene
        std::unique_ptr<Scene> scene;
    };

    World* TargetWorld() const;
    // Scripts of both scenes' objects that are active in the hierarchy: all the frame's phases call.
    std::vector<Script*> AllScripts() const;
    void Awaken(const std::vector<Script*>& scripts);
    void Sync(Script& script);
    void Refresh(GameObject& root);
    void StartScene(Scene& scene);
    // Disable and destroy callbacks of a scene whose objects are about to be freed.
    void EndScene(Scene& scene, bool started);
    void Activate(std::unique_ptr<Scene> scene);
    void ProcessDestroyQueue();
    void ProcessLoads();
    std::unique_ptr<Scene> BuildScene(std::string_view name);

    Settings settings_;
    TimeState& time_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<GameObject*> destroyQueue_;
    std::unordered_set<const GameObject*> marked_;
    std::deque<PendingLoad> loads_;
    int phase_ = 0;  // nonzero while a frame phase runs callbacks
};

}  // namespace eng
