#include "engine/core/StoredSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
    // A write that died before its rename: the temporary file half written.
    test::WriteText(AtomicFile::TempPathFor(file), "{\n  \"MasterVolume\": 0.1,\n  \"Mus");

    StoredSettings restarted(file);
    EXPECT_EQ(restarted.GetFloat("MasterVolume"), 0.75f);
    EXPECT_TRUE(errors.empty());
    restarted.SetFloat("MusicVolume", 0.5f);  // the next write replaces the leftover
    EXPECT_EQ(StoredSettings(file).GetFloat("MusicVolume"), 0.5f);
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(file)));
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
