/*
 * Exercises AnalyticsService from event to output: lines of JSON in a file, a sink that takes the
 * events instead, a file that cannot be written, and the default path. The fixture captures the
 * log in two lists, so tests can check what was reported as well as what was written. Clocks are
 * fixed where the time is compared, and files go under a temporary folder.
 */
#include "engine/analytics/AnalyticsService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/CoreTestSupport.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

class AnalyticsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Anything that is not an error lands in infos. The sink it replaces is kept so TearDown
        // can put it back; this one captures the fixture and must not outlive it.
        previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
            (level == LogLevel::Error ? errors : infos).emplace_back(line);
        });
    }
    void TearDown() override {
        Log::SetSink(previousSink);
    }
    // A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
    // count.
    std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::TempDir temp;
    // Refers into temp, so it has to be declared after it.
    const std::filesystem::path& dir = temp.path();
    std::vector<std::string> errors, infos;
    Log::Sink previousSink;
};

TEST_F(AnalyticsServiceTest, EventsAreAppendedAsJsonLinesAndLogged) {
    // Neither state nor battle is created here, so the service has to make the folders itself.
    const std::filesystem::path file = dir / "state" / "battle" / "analytics.jsonl";
    AnalyticsService service(file);
    service.SetClock([] { return 1700000000.5; });
    service.CustomEvent("LevelEnded", {{"Level", "Desert"}, {"Reason", "Victory"}, {"Play time", 93.1f}});
    service.CustomEvent("LevelStarted", {{"Level", std::string("Desert")}, {"Attempt", 2}, {"Ratio", 0.25}});

    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    // The values in the order they were given, not by name.
    EXPECT_EQ(lines[0],
              R"({"event":"LevelEnded","params":{"Level":"Desert","Reason":"Victory","Play time":93.1},"time":1700000000.5})");
    // The ordered type keeps the keys as they stand in the text. Plain nlohmann::json would sort
    // them, giving Attempt before Level.
    const nlohmann::ordered_json second = nlohmann::ordered_json::parse(lines[1]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : second["params"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Level", "Attempt", "Ratio"}));
    EXPECT_EQ(second["params"]["Attempt"], 2);
    EXPECT_EQ(second["params"]["Ratio"], 0.25);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_NE(infos[0].find("LevelEnded"), std::string::npos);
    EXPECT_TRUE(errors.empty());
}

TEST_F(AnalyticsServiceTest, SinkReceivesEventsInsteadOfTheFile) {
    const std::filesystem::path file = dir / "analytics.jsonl";
    AnalyticsService service(file);
    service.SetClock([] { return 42.0; });
    std::vector<AnalyticsEvent> received;
    service.SetSink([&](const AnalyticsEvent& e) { received.push_back(e); });
    service.CustomEvent("LevelEnded", {{"Reason", "Defeated"}, {"Play time", 12.5f}});

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].name, "LevelEnded");
    // std::get throws if the variant holds another type, so these lines also check that the
    // literal was stored as a std::string and 12.5f stayed a float.
    EXPECT_EQ(std::get<std::string>(received[0].params.at("Reason")), "Defeated");
    EXPECT_EQ(std::get<float>(received[0].params.at("Play time")), 12.5f);
    EXPECT_EQ(received[0].time, 42.0);
    EXPECT_FALSE(std::filesystem::exists(file));

    // An empty sink sends events to the file again. The single line is LevelStarted; the event the
    // sink took is not written afterwards.
    service.SetSink({});
    service.CustomEvent("LevelStarted");
    EXPECT_EQ(Lines(file).size(), 1u);
}

TEST_F(AnalyticsServiceTest, AFailedWriteIsLoggedAndNotFatal) {
    // A regular file stands where the path needs a folder, so the analytics file can be neither
    // created nor opened.
    std::ofstream(dir / "not-a-folder") << "x";
    AnalyticsService service(dir / "not-a-folder" / "analytics.jsonl");
    service.CustomEvent("LevelEnded", {{"Level", "Desert"}});
    service.CustomEvent("LevelEnded", {{"Level", "Desert"}});
    // Two events give two errors: a failure is reported each time, not just the first.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("LevelEnded"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("not-a-folder"), std::string::npos) << errors[0];
}

TEST_F(AnalyticsServiceTest, DefaultFileFollowsTheEnvironment) {
    {
        // The inner block ends this override before the fallback is tried.
        test::ScopedEnv moved("BATTLE_ANALYTICS_FILE", (dir / "moved.jsonl").string());
        EXPECT_EQ(AnalyticsService::DefaultFilePath(), dir / "moved.jsonl");
    }
    // Cleared explicitly, since a value from the surrounding environment would win over
    // XDG_STATE_HOME.
    test::ScopedEnv unset("BATTLE_ANALYTICS_FILE", std::nullopt);
    test::ScopedEnv state("XDG_STATE_HOME", dir.string());
    EXPECT_EQ(AnalyticsService::DefaultFilePath(), dir / "battle" / "analytics.jsonl");
}

}  // namespace
}  // namespace eng
