#pragma once
// Watches a battle that BattleRunner runs, frame by frame: the window and the screenshot of the
// last frame hang on it, so the runner itself stays headless.
#include <iosfwd>
#include <string>

class BattleSession;

class BattleObserver {
public:
    virtual ~BattleObserver() = default;
    // Once the battle is set up, before its first frame; false (with the reason) stops the run.
    virtual bool Begin(BattleSession& session, std::string& error) { return true; }
    // After every frame; false ends the run there (the window was closed).
    virtual bool AfterFrame(BattleSession& session) { return true; }
    // Whether frames go on once the battle is over or at its frame limit (a window stays open).
    virtual bool KeepsRunning(const BattleSession& session) const { return false; }
    // After the last frame and the summary; may add "key: value" lines to `out`. False
    // (with the reason) fails the run.
    virtual bool End(BattleSession& session, std::ostream& out, std::string& error) { return true; }
};
