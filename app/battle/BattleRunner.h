#pragma once
// The headless battle runner: loads a battle scene (or lays one out, see GeneratedBattle), runs it
// at 1/60 s per frame until at most one side has living units or the frame limit is reached, and
// reports. Output, one "key: value" line each so that scripts and tests can read it:
//   scene: Skirmish
//   sides: Usa 30, Ger 30
//   t=1s  Usa 30  Ger 30  shells 0          (one line per simulated second, unless quiet)
//   ...
//   winner: Usa                              (or "none" at the frame limit, "draw" when the last
//                                              units of every side fell in the same frame)
//   living: Usa 12, Ger 0
//   wrecks: 48
//   frames: 2541
//   simulated seconds: 42.35
//   wall seconds: 0.812
//   frames per second: 3129
//   state hash: 9c0e4d2b7a11f3e5
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Combat/CountryOwner.h"

class BattleObserver;

struct BattleOptions {
    std::string scene = "Skirmish";
    std::string contentDir;      // empty: the build's content folder, or $BATTLE_CONTENT_DIR
    int64_t frames = 60 * 600;   // ten simulated minutes
    int workers = 0;             // 0: one per hardware thread
    bool quiet = false;
    int unitsPerSide = 0;        // > 0: the generated battle instead of a scene
    uint32_t seed = 1;
    // The generated battle's two countries, as content names them.
    std::vector<std::string> countries = {"Usa", "Ger"};
    // A level scenario file: plays the level through its game states instead (see LevelRunner.h).
    std::string scenario;
};

struct BattleResult {
    bool finished = false;       // false: the battle could not be set up
    std::string winner;          // a side, "draw" or "none"
    std::vector<CountryOwner> sides;
    int64_t frames = 0;
    int wrecks = 0;
    uint64_t stateHash = 0;
};

class BattleRunner {
public:
    // Exit code: 0 for a battle that ran (to its end or to the frame limit), 2 when the content,
    // the scene or an option is bad (with the reasons on `err`).
    // `observer` (optional) watches every frame: a window, a screenshot of the last frame.
    static int Run(const BattleOptions& options, std::ostream& out, std::ostream& err, BattleResult* result = nullptr,
                   BattleObserver* observer = nullptr);
};
