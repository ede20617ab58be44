/*
 * Sends each line, under one process-wide lock, either to the installed sink or to stdout or
 * stderr. The sink and its mutex are function-local statics, so they are built at first use and
 * logging works even during static initialisation.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {

namespace {

// Recursive so that a sink which itself logs does not deadlock.
std::recursive_mutex& LogMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }

void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    return std::exchange(CurrentSink(), std::move(sink));
}

void Log::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(LogMutex());
    if (const Sink& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // Flushed per line, so output already logged is not left in the buffer if the process dies.
    std::fflush(out);
}

}  // namespace eng
