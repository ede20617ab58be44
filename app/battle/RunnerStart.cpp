/*
 * Works in steps that build on each other. The constructor swaps the log sink, Open creates the
 * session, and the scene checks read that session, so HasScene, LoadScene and Session need an Open
 * that got past the worker check. Failures are explained on the error stream and returned as
 * false.
 */
#include "RunnerStart.h"

#include <cstdlib>
#include <ostream>

#include "BattleSession.h"
#include "engine/ecs/JobSystem.h"

// The sink holds both streams by reference, so they must outlive this object.
RunnerStart::RunnerStart(std::ostream& out, std::ostream& err) : err_(err) {
    // Errors the engine logs while loading (scene errors, baking warnings) go where ours go.
    previousSink_ = eng::Log::SetSink([&out, &err](eng::LogLevel level, std::string_view line) {
        (level == eng::LogLevel::Error ? err : out) << line << "\n";
    });
}

RunnerStart::~RunnerStart() {
    // Goes first, while our sink is still installed; left to member destruction, the session would
    // end after the old sink was back.
    session_.reset();
    eng::Log::SetSink(previousSink_);
}

bool RunnerStart::Open(const std::string& contentDir, int workers) {
    if (workers < 0) {
        err_ << "battle: --workers must be 0 or more\n";
        return false;
    }
    eng::JobSystem::SetWorkerCount(workers);
    std::string root = contentDir;
    if (root.empty()) {
        const char* env = std::getenv("BATTLE_CONTENT_DIR");
        // A variable that is set but empty counts as unset.
        root = env && *env ? env : BATTLE_CONTENT_DIR;
    }
    session_ = std::make_unique<BattleSession>(root);
    return session_->LoadContent(err_);
}

bool RunnerStart::HasScene(const std::string& name, const std::string& where) {
    if (session_->Runtime().HasScene(name)) return true;
    err_ << "battle: " << (where.empty() ? "" : where + ": ") << "there is no scene '" << name << "'. Scenes:";
    for (const std::string& scene : session_->Content().SceneNames()) err_ << " " << scene;
    err_ << "\n";
    return false;
}

bool RunnerStart::LoadScene(const std::string& name, const std::string& where) {
    if (!HasScene(name, where)) return false;
    if (session_->LoadScene(name)) return true;
    err_ << "battle: scene '" << name << "' could not be loaded\n";
    return false;
}
