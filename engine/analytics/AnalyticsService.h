#pragma once
// Records named events with named values, one JSON line each:
//   {"event": "LevelEnded", "params": {"Level": "...", ...}, "time": 1700000000.25}
// appended to $BATTLE_ANALYTICS_FILE, else ($XDG_STATE_HOME or ~/.local/state)/battle/analytics.jsonl,
// and logged. A write that fails is logged and the game goes on. Safe to call from any thread.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/analytics/AnalyticsEvent.h"

namespace eng {

class AnalyticsService {
public:
    using Params = AnalyticsParams;
    using Sink = std::function<void(const AnalyticsEvent& event)>;
    using Clock = std::function<double()>;

    // The game's service, writing to DefaultFilePath() as it is on first use.
    static AnalyticsService& Default();
    static std::filesystem::path DefaultFilePath();

    explicit AnalyticsService(std::filesystem::path file);

    void CustomEvent(std::string_view name, const Params& params = {});

    // While a sink is set, events go to it instead of the file (tests, the headless runner).
    // An empty sink restores the file. Returns the sink set before.
    Sink SetSink(Sink sink);
    // An empty clock restores the system clock.
    void SetClock(Clock clock);

    static std::string ToJsonLine(const AnalyticsEvent& event);
    const std::filesystem::path& filePath() const { return file_; }

private:
    void Append(const AnalyticsEvent& event, const std::string& line);

    std::filesystem::path file_;
    Sink sink_;
    Clock clock_;
    std::mutex mutex_;
};

}  // namespace eng
