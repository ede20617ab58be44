/*
 * Checks that lines logged from four threads at once reach the sink whole and with the right
 * level.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

TEST(LogTest, SinkReceivesWholeLinesFromManyThreads) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    // The sink appends with no lock of its own, so the test relies on Log calling it for one line
    // at a time.
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) {
                if (i % 2)
                    Log::Error("thread " + std::to_string(t) + " error");
                else
                    Log::Info("thread " + std::to_string(t) + " info");
            }
        });
    // Joined before the sink is put back and before lines is read, since the threads write to it
    // through the sink.
    for (std::thread& thread : threads) thread.join();
    Log::SetSink(previous);

    ASSERT_EQ(lines.size(), 1000u);
    for (const auto& [level, line] : lines) {
        const bool error = line.ends_with(" error");
        EXPECT_TRUE(error || line.ends_with(" info")) << line;
        EXPECT_EQ(level == LogLevel::Error, error) << line;
    }
}

}  // namespace
}  // namespace eng
