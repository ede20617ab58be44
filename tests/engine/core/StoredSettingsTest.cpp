#include "engine/core/StoredSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/CoreTestSupport.h"

namespace eng {
namespace {

class StoredSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { Log::SetSink(previousSink); }

    test::TempDir dir;
    std::filesystem::path file = dir.path() / "battle" / "settings.json";
    std::vector<std::string> errors;
    Log::Sink previousSink;
};

TEST_F(StoredSettingsTest, ValuesSurviveARestart) {
    {
        StoredSettings settings(file);
        EXPECT_FALSE(settings.HasKey("MasterVolume"));
        EXPECT_EQ(settings.GetFloat("MasterVolume", 1.0f), 1.0f);
        settings.SetFloat("MasterVolume", 0.3f);
        settings.SetFloat("MusicVolume", 0.0f);
        settings.SetInt("Locale", 4);
        settings.SetInt("Removed", 1);
        settings.DeleteKey("Removed");
    }
    StoredSettings restarted(file);
    EXPECT_EQ(restarted.GetFloat("MasterVolume", 1.0f), 0.3f);
    EXPECT_EQ(restarted.GetFloat("MusicVolume", 1.0f), 0.0f);
    EXPECT_EQ(restarted.GetInt("Locale", -1), 4);
    EXPECT_FALSE(restarted.HasKey("Removed"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(StoredSettingsTest, TypesReadAsTheyWereWrittenAndOtherValuesAreKept) {
    test::WriteText(file, R"({"Locale": 2, "MasterVolume": 0.5, "Name": "kept", "Big": 99999999999})");
    {
        StoredSettings settings(file);
        EXPECT_EQ(settings.GetFloat("Locale", -1.0f), 2.0f);  // an int reads as a float
        EXPECT_EQ(settings.GetInt("MasterVolume", -1), -1);   // a float does not read as an int
        EXPECT_EQ(settings.GetInt("Name", -1), -1);
        EXPECT_EQ(settings.GetInt("Big", -1), -1);  // out of range
        settings.SetFloat("MasterVolume", 0.25f);
        settings.SetFloat("VfxVolume", NAN);  // refused
    }
    EXPECT_EQ(errors.size(), 1u);
    const std::string text = test::ReadText(file);
    EXPECT_NE(text.find("\"Name\": \"kept\""), std::string::npos) << text;
    EXPECT_EQ(text.find("VfxVolume"), std::string::npos) << text;
}

TEST_F(StoredSettingsTest, CorruptFileIsReportedOnceKeptAsideAndTreatedAsEmpty) {
    const std::string first = "{\n  \"MasterVolume\": 0.5,\n  \"Locale\" 3\n}\n";
    test::WriteText(file, first);
    {
        StoredSettings settings(file);
        EXPECT_FALSE(settings.HasKey("MasterVolume"));
        settings.SetInt("Locale", 1);
        EXPECT_EQ(settings.GetInt("Locale"), 1);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("line 3, column 12"), std::string::npos) << errors[0];
    EXPECT_EQ(test::ReadText(file.string() + ".corrupt"), first);

    // A second corrupt file does not overwrite the first one kept aside.
    test::WriteText(file, "[1, 2]");
    StoredSettings again(file);
    EXPECT_FALSE(again.HasKey("Locale"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("line 1, column 1"), std::string::npos) << errors[1];
    EXPECT_EQ(test::ReadText(file.string() + ".corrupt"), first);
    EXPECT_EQ(test::ReadText(file.string() + ".corrupt.1"), "[1, 2]");
}

TEST_F(StoredSettingsTest, InterruptedWriteLeavesThePreviousSettingsReadable) {
    {
        StoredSettings settings(file);
        settings.SetFloat("MasterVolume", 0.75f);
    }
    // A write that died before its rename: the temporary file half written, by a process now gone.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::filesystem::path leftover = AtomicFile::TempPathFor(file, long(dead), 0);
    test::WriteText(leftover, "{\n  \"MasterVolume\": 0.1,\n  \"Mus");

    StoredSettings restarted(file);
    EXPECT_EQ(restarted.GetFloat("MasterVolume"), 0.75f);
    EXPECT_TRUE(errors.empty());
    restarted.SetFloat("MusicVolume", 0.5f);  // the next write replaces the leftover
    EXPECT_EQ(StoredSettings(file).GetFloat("MusicVolume"), 0.5f);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(StoredSettingsTest, FailedWritesAreReportedOncePerRunOfFailures) {
    test::WriteText(dir.path() / "blocked", "a file where the settings folder should be");
    const std::filesystem::path unwritable = dir.path() / "blocked" / "settings.json";
    StoredSettings settings(unwritable);
    settings.SetFloat("MasterVolume", 0.1f);
    settings.SetFloat("MasterVolume", 0.2f);
    EXPECT_EQ(settings.GetFloat("MasterVolume"), 0.2f);  // kept in memory
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(settings.Save());
}

TEST_F(StoredSettingsTest, AFolderInPlaceOfTheFileIsReportedNotMovedAside) {
    std::filesystem::create_directories(file);
    StoredSettings settings(file);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Cannot read"), std::string::npos) << errors[0];
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_FALSE(settings.Save());
}

// Runs `body` where a file of mode 000 really cannot be read: as root (which reads anything) in a
// child process that gives up root first. Returns what `body` returned.
int AsUnprivileged(const std::filesystem::path& dir, const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    for (std::filesystem::path p = dir; p.has_relative_path() && p != p.parent_path(); p = p.parent_path()) {
        if (p.filename().string().starts_with("battle-test-")) {
            ::chmod(p.c_str(), 0777);
            break;
        }
        ::chmod(p.c_str(), 0777);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Files that must not be replaced by defaults: what cannot be read is left byte for byte, what
// is read and found corrupt (bad JSON, a number beyond double, nesting past the parser's limit)
// is set aside whole; neither crashes the game, on load or on the next write.
TEST_F(StoredSettingsTest, UnreadableFilesAreKeptAndCorruptOnesSetAside) {
    const std::string deep = "{\"Locale\": 1, \"Other\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
        bool setAside;
        const char* where;
    } cases[] = {
        {"no permission", R"({"Locale":3,"MasterVolume":0.5,"Keep":1})", 0000, false, nullptr},
        {"number beyond double", "{\n  \"MasterVolume\": 1e309\n}", 0644, true, "line 2, column 19"},
        {"negative beyond double", R"({"MasterVolume": -1E99999})", 0644, true, "line 1, column 18"},
        {"too deep", deep, 0644, true, "line 1, column 279"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file.parent_path());
        errors.clear();
        test::WriteText(file, c.text);
        ::chmod(file.c_str(), c.mode);
        auto run = [&] {
            StoredSettings settings(file);
            if (settings.HasKey("Locale")) return 1;
            settings.SetInt("Locale", 4);
            settings.SetFloat("MasterVolume", 0.25f);
            if (errors.empty() || errors[0].find(file.string()) == std::string::npos) return 2;
            return 0;
        };
        EXPECT_EQ(c.setAside ? run() : AsUnprivileged(file.parent_path(), run), 0);
        ::chmod(file.c_str(), 0644);
        if (c.setAside) {
            EXPECT_EQ(test::ReadText(file.string() + ".corrupt"), c.text);
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
            EXPECT_EQ(StoredSettings(file).GetInt("Locale"), 4);  // the new settings were saved
        } else {
            EXPECT_EQ(test::ReadText(file), c.text);
            EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt"));
        }
    }
}

// Two game processes saving the same file in a loop, and a third polling it: every version the
// poller sees parses, and no loader beside the writers finds the file corrupt.
TEST_F(StoredSettingsTest, TwoWritersNeverPublishATornFile) {
    StoredSettings(file).SetInt("Locale", 0);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char start;
            (void)!::read(go[0], &start, 1);  // wait until the poller is ready
            StoredSettings settings(file);
            // Long values make a torn file more likely to be seen, should one be published.
            for (int i = 1; i <= 250; ++i) {
                settings.SetInt("Writer" + std::to_string(w) + std::string(200, 'x'), i);
                settings.SetFloat("MasterVolume", float(i % 100) / 100.0f);
                if (!settings.Save()) ::_exit(3);
            }
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // both writers start now

    int reads = 0, torn = 0, running = 2;
    std::vector<int> status(2, 0);
    while (running > 0) {
        const std::string text = test::ReadText(file);
        ++reads;
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_object()) ++torn;
        if (reads % 16 == 0) StoredSettings loader(file);  // a game starting beside them
        for (size_t w = 0; w < writers.size(); ++w)
            if (writers[w] > 0 && ::waitpid(writers[w], &status[w], WNOHANG) == writers[w]) {
                writers[w] = 0;
                --running;
            }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (int s : status) EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path() != file) others.push_back(entry.path().filename().string());
    EXPECT_TRUE(others.empty()) << others.front();  // no temporaries left, nothing set aside
    // The last file published is a writer's last save.
    StoredSettings last(file);
    EXPECT_EQ(std::max(last.GetInt("Writer0" + std::string(200, 'x')), last.GetInt("Writer1" + std::string(200, 'x'))), 250);
}

TEST_F(StoredSettingsTest, DefaultFileFollowsTheEnvironment) {
    {
        test::ScopedEnv moved("BATTLE_SETTINGS_FILE", (dir.path() / "elsewhere.json").string());
        EXPECT_EQ(StoredSettings::DefaultFilePath(), dir.path() / "elsewhere.json");
    }
    test::ScopedEnv unset("BATTLE_SETTINGS_FILE", std::nullopt);
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_EQ(StoredSettings::DefaultFilePath(), dir.path() / "battle" / "settings.json");
}

}  // namespace
}  // namespace eng
