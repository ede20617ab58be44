/*
 * Turns a named event into one line of JSON, logs it, then hands the event to the sink if one is
 * set or appends the line to the file. Time comes from the replaceable clock. One mutex covers the
 * clock, the sink and the write, so events of one service are recorded one after another.
 */
#include "engine/analytics/AnalyticsService.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/AppPaths.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

double SystemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A float is written as the decimal it prints as (0.1, not 0.10000000149011612).
double AsWrittenNumber(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double result = value;
    // The shortest text that gives back the float is read again as a double. Infinity and NaN pass
    // through, and the JSON dump writes them as null.
    if (ec == std::errc()) std::from_chars(buffer, end, result);
    return result;
}

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
                return AsWrittenNumber(v);
            else
                return v;
        },
        value);
}

}  // namespace

AnalyticsService& AnalyticsService::Default() {
    static AnalyticsService instance(DefaultFilePath());
    return instance;
}

std::filesystem::path AnalyticsService::DefaultFilePath() {
    // A variable that is set but empty counts as unset.
    if (const char* file = std::getenv("BATTLE_ANALYTICS_FILE"); file && *file) return file;
    return AppPaths::StateDir() / "analytics.jsonl";
}

AnalyticsService::AnalyticsService(std::filesystem::path file) : file_(std::move(file)) {}

std::string AnalyticsService::ToJsonLine(const AnalyticsEvent& event) {
    // Kept in the order the values were added, not sorted by name.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.params) params[key] = ToJson(value);
    const nlohmann::ordered_json line = {{"event", event.name}, {"params", std::move(params)}, {"time", event.time}};
    // Replace bad UTF-8 rather than throw: a name typed by a player must not stop the game.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsService::CustomEvent(std::string_view name, const Params& params) {
    // Held while the clock and the sink run, and the mutex is not recursive: neither may call
    // CustomEvent, SetSink or SetClock on this same service.
    std::lock_guard lock(mutex_);
    AnalyticsEvent event{std::string(name), params, clock_ ? clock_() : SystemSeconds()};
    const std::string line = ToJsonLine(event);
    Log::Info("Analytics event: " + line);
    if (sink_)
        sink_(event);
    else
        Append(event, line);
}

AnalyticsService::Sink AnalyticsService::SetSink(Sink sink) {
    std::lock_guard lock(mutex_);
    // Handing back the old sink lets a caller restore it afterwards.
    return std::exchange(sink_, std::move(sink));
}

void AnalyticsService::SetClock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void AnalyticsService::Append(const AnalyticsEvent& event, const std::string& line) {
    auto fail = [&](const std::string& reason) {
        Log::Error("Cannot record analytics event '" + event.name + "' in '" + file_.string() + "': " + reason);
    };
    std::error_code ec;
    // A directory that already exists is no error here; a bare file name has no parent to create.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) return fail(ec.message());

    // O_APPEND moves to the end of the file as part of each write, so another process's lines are
    // not overwritten.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    // One write per line, so lines from two processes do not interleave.
    const std::string text = line + "\n";
    ssize_t written;
    do {
        // EINTR means nothing was written yet, so trying again cannot double the line.
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    // Saved first, because close may change errno.
    const int err = errno;
    ::close(fd);
    if (written < 0) return fail(std::strerror(err));
    // The remainder is not sent: a second write could land behind another process's line.
    if (static_cast<std::size_t>(written) != text.size()) return fail("the line was written only in part");
}

}  // namespace eng
