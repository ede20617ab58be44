/*
 * Writes small scenario texts to real files and checks what LevelScenario::Load makes of them.
 * ScenarioFile owns the file on disk, and its path goes to Load together with a scenario and an
 * error string to fill. One test follows a good file through to its sorted actions, one runs a
 * table of broken texts against the message each must give, and two cover paths with no regular
 * file behind them. A ScenarioFile has to outlive the Load call, because its destructor deletes
 * the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "LevelScenario.h"

namespace {

// A scenario file in a folder of its own that goes with the test.
class ScenarioFile {
public:
    // The object's own address goes into the folder name, so two of these alive at once in one
    // process do not share a folder.
    explicit ScenarioFile(const std::string& text) {
        dir_ = std::filesystem::temp_directory_path() /
               ("level-scenario-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test loads it.
        std::ofstream(path()) << text;
    }
    ~ScenarioFile() { std::filesystem::remove_all(dir_); }
    std::filesystem::path path() const { return dir_ / "play.json"; }

private:
    std::filesystem::path dir_;
};

}  // namespace

TEST(LevelScenario, ReadsActionsInFrameOrderKeepingTheFilesOrderWithinAFrame) {
    ScenarioFile file(R"({
  // comments are allowed
  "scene": "Level1", "frames": 600, "afterResult": 30, "expect": "Defeated",
  "actions": [
    { "frame": 20, "call": "Game Flow/Game States", "operation": "StartBattle" },
    { "frame": 5, "select": 2 },
    { "frame": 5, "tap": [1.5, 0, -20] },
    { "frame": 7, "select": -1 }
  ]
})");
    LevelScenario s;
    std::string error;
    ASSERT_TRUE(LevelScenario::Load(file.path(), s, error)) << error;

    EXPECT_EQ(s.scene, "Level1");
    EXPECT_EQ(s.frames, 600);
    EXPECT_EQ(s.afterResult, 30);
    EXPECT_EQ(s.expect, "Defeated");
    // Fatal on a wrong count, since the lines below index up to actions[3].
    ASSERT_EQ(s.actions.size(), 4u);
    EXPECT_EQ(s.actions[0].kind, LevelAction::Kind::Select);
    EXPECT_EQ(s.actions[0].unitId, 2);
    EXPECT_EQ(s.actions[1].kind, LevelAction::Kind::Tap);
    EXPECT_EQ(s.actions[1].point, eng::float3(1.5f, 0, -20));
    EXPECT_EQ(s.actions[2].unitId, -1);
    EXPECT_EQ(s.actions[3].kind, LevelAction::Kind::Call);
    EXPECT_EQ(s.actions[3].object, "Game Flow/Game States");
    EXPECT_EQ(s.actions[3].operation, "StartBattle");
    EXPECT_NE(s.actions[3].site.find("play.json:5:"), std::string::npos) << s.actions[3].site;
}

TEST(LevelScenario, BrokenFilesAreRefusedNamingLineAndField) {
    struct Case {
        const char* name;
        std::string text;
        // Looked for as a substring, so an entry may leave out the line and column or stop partway
        // through the message.
        const char* message;  // after "<file>:"
    };
    // Positions are line:column, both counted from 1. In the first text the second comma is
    // character 21, hence 1:21. In the deep nesting text the run of brackets starts at column 38,
    // so column 292 holds the 255th; with the object and the actions array around it that is level
    // 257, the first past 256. The out-of-range numbers each pass one limit and fail the next:
    // 1e300 fits a double but not an int64, 1e39 a double but not a float.
    const Case cases[] = {
        {"not JSON", "{ \"scene\": \"Level1\",, }", "1:21: not valid JSON"},
        {"not an object", "[1, 2]", "1:1: scenario: expected an object, got array"},
        {"no scene", "{\n  \"actions\": [] }", "1:1: scene: expected the name of a level scene"},
        {"misspelt key", "{ \"scene\": \"Level1\",\n  \"actoins\": [] }", "2:3: actoins: unknown key"},
        {"key twice", "{ \"scene\": \"Level1\",\n  \"scene\": \"Sandbox\" }", "2:3: /scene: key given twice"},
        {"negative frames", "{ \"scene\": \"Level1\", \"frames\": -1 }", "frames: expected a frame count of 0 or more"},
        {"unknown result", "{ \"scene\": \"Level1\", \"expect\": \"Won\" }", "expect: expected \"Victory\""},
        {"frame 0", "{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 0, \"select\": 1 } ] }",
         "2:5: actions[0].frame: expected a frame number of 1 or more"},
        {"no frame", "{ \"scene\": \"Level1\", \"actions\": [\n  { \"select\": 1 } ] }",
         "2:3: actions[0].frame: expected a frame number of 1 or more"},
        {"two kinds in one", "{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 3, \"select\": 1, \"tap\": [0, 0, 0] } ] }",
         "2:3: actions[0]: expected exactly one of \"select\", \"tap\" and \"call\""},
        {"fractional unit id", "{ \"scene\": \"Level1\", \"actions\": [ { \"frame\": 3, \"select\": 1.5 } ] }",
         "actions[0].select: expected a unit id"},
        {"short point", "{ \"scene\": \"Level1\", \"actions\": [ { \"frame\": 3, \"tap\": [0, 0] } ] }",
         "actions[0].tap: expected a world point [x, y, z]"},
        {"call without operation", "{ \"scene\": \"Level1\", \"actions\": [ { \"frame\": 3, \"call\": \"Game States\" } ] }",
         "actions[0].operation: expected the name of an operation"},
        // Texts that used to crash or hold the runner.
        {"number beyond double", "{ \"scene\": \"Level1\",\n  \"frames\": 1e309 }", "2:13: not valid JSON: number 1e309"},
        {"frames beyond int64", "{ \"scene\": \"Level1\", \"frames\": 1e300 }", "frames: expected a frame count"},
        {"tap beyond float", "{ \"scene\": \"Level1\", \"actions\": [ { \"frame\": 3, \"tap\": [1e39, 0, 0] } ] }",
         "actions[0].tap: expected a world point [x, y, z] within the float range"},
        {"deep nesting", "{ \"scene\": \"Level1\", \"actions\": [ 4, " + std::string(300, '[') + " ] }",
         "1:292: not valid JSON: nested deeper than 256 levels"},
        {"operation without call", "{ \"scene\": \"Level1\", \"actions\": [ { \"frame\": 3, \"select\": 0, \"operation\": \"Pause\" } ] }",
         "actions[0].operation: belongs to a \"call\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioFile file(c.text);
        LevelScenario s;
        std::string error;
        EXPECT_FALSE(LevelScenario::Load(file.path(), s, error));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the file's path.
        EXPECT_EQ(error.rfind(file.path().string() + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(LevelScenario, AFifoIsRefusedNotWaitedOn) {
    ScenarioFile file("{}");
    // mkfifo fails when the name is taken, so the regular file that the constructor wrote has to
    // go first. The folder stays, and the destructor removes it with the FIFO inside.
    std::filesystem::remove(file.path());
    ASSERT_EQ(::mkfifo(file.path().c_str(), 0644), 0);
    LevelScenario s;
    std::string error;
    // A plain open of a FIFO for reading blocks until a writer comes, and none does here, so a
    // loader that opened it that way would hang the test rather than fail it.
    EXPECT_FALSE(LevelScenario::Load(file.path(), s, error));
    EXPECT_EQ(error, file.path().string() + ": cannot be read: not a regular file");
}

TEST(LevelScenario, MissingFileIsNamed) {
    LevelScenario s;
    std::string error;
    EXPECT_FALSE(LevelScenario::Load("/nonexistent/play.json", s, error));
    EXPECT_EQ(error, "/nonexistent/play.json: cannot be read");
}
