#pragma once
// What the battle runner does to a level, frame by frame: a JSON file (comments allowed)
//   {
//     "scene": "Level1",
//     "frames": 18000,            // stop at this frame at the latest (default ten minutes)
//     "afterResult": 60,          // frames to keep running once the result is in (default 60)
//     "expect": "Victory",        // optional: "Victory", "Defeated" or "none"; another result fails the run
//     "actions": [
//       { "frame": 10, "select": 0 },                                   // UnitsSpawner's selection
//       { "frame": 12, "tap": [-6, 0, -20] },                            // a click on the pixel that shows this point
//       { "frame": 30, "call": "Game Flow/Game States", "operation": "StartBattle" }
//     ]
//   }
// Frames count from 1, the first frame after the scene was loaded; an action stamped N happens
// in frame N: a tap is that frame's input, a selection or a call runs after the frame's start
// callbacks, as the scene's own scripts would, so a call at frame 1 finds the level started.
// Errors name the file, line, column and field; the runner checks the unit ids and the tap points
// against the level before its first frame.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

struct LevelAction {
    enum class Kind { Select, Tap, Call };
    int64_t frame = 1;
    Kind kind = Kind::Select;
    int unitId = -1;                // Select
    eng::float3 point{0.0f};        // Tap, world units
    std::string object;             // Call: a scene object's name or path of names
    std::string operation;          // Call
    std::string site;               // "file:line:column" of the action, for later errors
    std::string field;              // "actions[3]", for later errors
};

struct LevelScenario {
    std::string scene;
    int64_t frames = 60 * 600;
    int64_t afterResult = 60;
    std::optional<std::string> expect;
    std::vector<LevelAction> actions;  // in frame order; the file's order within a frame

    // False with `error` set ("file:line:column: field: what is wrong") for a file that cannot
    // be read or is not a valid scenario.
    static bool Load(const std::filesystem::path& file, LevelScenario& out, std::string& error);
};
