#pragma once
// One headless battle: the game's registrations, its content, the default world with every game
// system, the scene runtime and the frame loop, run at a fixed 1/60 s per frame.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/Ecs.h"
#include "engine/core/TimeState.h"
#include "engine/di/SceneInjection.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/Baker.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/ScriptRegistry.h"

#include <ostream>

class BattleSession {
public:
    static constexpr double FrameSeconds = 1.0 / 60.0;

    explicit BattleSession(std::filesystem::path contentRoot);
    ~BattleSession();
    BattleSession(const BattleSession&) = delete;
    BattleSession& operator=(const BattleSession&) = delete;

    // Loads every template; returns their errors (none when everything loaded).
    std::vector<eng::ContentError> LoadContent();
    // The same for the command line: the errors go to `err`, each with its file, line and field.
    bool LoadContent(std::ostream& err);
    // Loads content/scenes/<name>.json; false when there is no such scene or it has errors
    // (the scene runtime logs them).
    bool LoadScene(std::string_view name);
    // Makes `scene` the active scene, its entity content baked into the world.
    void LoadScene(std::unique_ptr<eng::Scene> scene);

    // Puts the world into the battle for a scene without game states: the playing group and the
    // agents' locomotion run, the preparation group does not. Levels start through their own
    // game states instead (LevelRunner).
    void StartBattle();

    // One frame of the game at the fixed frame time.
    void Frame();
    uint64_t FrameCount() const { return time_.frameCount(); }

    eng::World& World() { return world_; }
    eng::EntityManager& Entities() { return world_.GetEntityManager(); }
    const eng::ContentDatabase& Content() const { return content_; }
    const eng::ScriptRegistry& Scripts() const { return scripts_; }
    // For driving a level: its scene runtime (every scene gets its injection container) and the
    // input each frame reads, queued ahead by the caller.
    eng::SceneRuntime& Runtime() { return *runtime_; }
    eng::ScriptedInputSource& Input() { return input_; }
    // The frame loop, for a window to give it its own input source.
    eng::GameLoop& Loop() { return *loop_; }

private:
    eng::ScriptRegistry scripts_;
    eng::BakerRegistry bakers_;
    eng::ContentDatabase content_;
    eng::World world_{"Battle"};
    eng::World* previousDefaultWorld_ = nullptr;
    eng::TimeState time_;
    eng::ScriptedInputSource input_;
    std::unique_ptr<eng::SceneRuntime> runtime_;
    std::unique_ptr<eng::SceneInjection> injection_;
    std::unique_ptr<eng::GameLoop> loop_;
};
