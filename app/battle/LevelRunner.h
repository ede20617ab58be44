#pragma once
// Drives a level scene through its game states from a scenario (see LevelScenario.h): the taps,
// selections and button operations of the file at their frames, then the battle to its result.
// Output, one "key: value" line each, stamped with the time of the frame where it happened:
//   level: Level1
//   t=0.02s money: 1000
//   t=0.17s select: 0 Tank
//   t=0.20s tap: (-6, 0, -20)                   (" swallowed by the interface" over a panel)
//   t=0.20s placed: Tank at (-6.00, 0.00, -20.00) for Ger
//                      (in a sandbox, until the unit's owner stamp has run:
//                       "... for Ger, owner stamp for Usa pending", then "stamped: ... for Usa")
//   t=0.20s money: 400
//   t=0.50s call: Game Flow/Game States StartBattle
//   t=0.50s battle started
//   t=0.50s counts: Ger 2, Usa 5                 (when they change)
//   t=41.33s result: Victory
//   t=41.33s event: LevelEnded Level=Level1 Reason=Victory Play time=41.33
//   then a summary: result, game state, money, counts, frames, simulated seconds, state hash
//   (and "screenshot: <file>").
#include <iosfwd>
#include <string>

struct BattleOptions;

// The screen the level is played on. Without a window or a screenshot the interface still runs,
// laid out on a screen of this size without drawing, so taps over it are swallowed.
struct LevelScreen {
    bool window = false;     // show every frame; closing it or Escape ends the run
    std::string screenshot;  // PNG of the last frame, the interface included; empty: none
    int width = 1280;
    int height = 720;
};

class LevelRunner {
public:
    // Exit code: 0 for a level that ran (and met the scenario's expectation, if it has one), 1
    // when the result differs from the expectation, 2 for a bad scenario, scene or content.
    static int Run(const BattleOptions& options, std::ostream& out, std::ostream& err, const LevelScreen& screen = {});
};
