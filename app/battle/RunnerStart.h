#pragma once
// The start every mode of the battle program shares (the battle, the scenario and the game):
// the engine's log lines routed to the mode's output, the worker count checked and set, the
// game's content loaded with its errors reported, and the session over it. Each mode then holds
// only what differs.
//
//   RunnerStart start(out, err);
//   if (!start.Open(options.contentDir, options.workers)) return 2;
//   if (!start.LoadScene(name)) return 2;
//   BattleSession& session = start.Session();
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/core/Log.h"

class BattleSession;

class RunnerStart {
public:
    // Information lines go to `out`, error lines to `err`, until this is destroyed.
    RunnerStart(std::ostream& out, std::ostream& err);
    ~RunnerStart();
    RunnerStart(const RunnerStart&) = delete;
    RunnerStart& operator=(const RunnerStart&) = delete;

    // False, with the reasons on `err`, for a negative worker count or content with errors.
    // `contentDir` empty: $BATTLE_CONTENT_DIR, else the build's content folder.
    bool Open(const std::string& contentDir, int workers);
    // False, with the scenes there are, when content has no scene `name`. `where` (a file)
    // goes in front of the message.
    bool HasScene(const std::string& name, const std::string& where = "");
    // HasScene, then makes it the active scene; false, said on `err`, when it has errors.
    bool LoadScene(const std::string& name, const std::string& where = "");

    BattleSession& Session() { return *session_; }

private:
    std::ostream& err_;
    eng::Log::Sink previousSink_;
    std::unique_ptr<BattleSession> session_;
};
