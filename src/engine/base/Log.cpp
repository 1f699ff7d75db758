// Log lines are formatted into a growing buffer, so long texts (a whole JSON document) are kept
// whole.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace kovrat {

namespace {
// The sinks of the other kind as they were handed in, so that a sink given back by one call and
// set again by the other is unwrapped instead of wrapped once more (set/restore pairs nested
// without end otherwise, each line going through every layer).
struct PlainSink {
    Log::Sink sink;
    void operator()(LogLevel, const std::string& text) const { sink(text); }
};
struct LevelledSink {
    Log::LevelSink sink;
    void operator()(const std::string& text) const { sink(LogLevel::Info, text); }
};

// Turns printf-style calls into whole strings and passes them, one at a time, to a single
// process-wide sink, or to stderr when none is set. The level methods format first and then meet
// in line(), which holds the mutex that also guards replacing the sink. Both are function-local
// statics, so they exist from their first use, even if another static's constructor logs.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
Log::LevelSink& currentSink() {
    static Log::LevelSink sink;
    return sink;
}

std::string format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up a va_list, so it runs on the copy and leaves args for the writing pass.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), static_cast<size_t>(n));
    }
    return text;
}
}  // namespace

void Log::debug(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    line(LogLevel::Debug, text);
}

void Log::print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    line(LogLevel::Info, text);
}

void Log::warning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    line(LogLevel::Warning, text);
}

void Log::error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    line(LogLevel::Error, text);
}

void Log::line(LogLevel level, const std::string& text) {
    // The sink runs with this lock held and the mutex is not recursive, so a sink must not log or
    // replace the sink.
    std::lock_guard<std::mutex> lock(sinkMutex());
    LevelSink& sink = currentSink();
    if (sink) {
        sink(level, text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

Log::Sink Log::setSink(Sink sink) {
    LevelSink wrapped;
    if (const LevelledSink* levelled = sink.target<LevelledSink>()) {
        wrapped = levelled->sink;
    } else if (sink) {
        wrapped = PlainSink{std::move(sink)};
    }
    LevelSink old = setLevelSink(std::move(wrapped));
    if (!old) return Sink();
    if (const PlainSink* plain = old.target<PlainSink>()) return plain->sink;
    return LevelledSink{std::move(old)};
}

Log::LevelSink Log::setLevelSink(LevelSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LevelSink old = currentSink();
    currentSink() = std::move(sink);
    return old;
}

}  // namespace kovrat
