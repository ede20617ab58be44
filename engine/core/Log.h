#pragma once
// Plain and error lines for the platform log. Lines go to stdout / stderr unless a sink is set;
// tests and the headless runner set one to capture them. Safe to call from any thread.
#include <functional>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel level, std::string_view line)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);

    // An empty sink restores the default (stdout for plain lines, stderr for errors).
    // Returns the sink that was set before, so a caller can put it back.
    // The sink is called under the log's lock: lines arrive whole and in order; a sink may log.
    static Sink SetSink(Sink sink);

private:
    static void Write(LogLevel level, std::string_view line);
};

}  // namespace eng
