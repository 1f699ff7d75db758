// The engine's printf-style log. Every line goes to one sink (stderr by default); tests capture it.
// Lines carry a level, so that a desktop program can keep the terminal for what needs attention.
#pragma once

#include <functional>
#include <string>

#if defined(__GNUC__)
#define KOVRAT_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KOVRAT_PRINTF(fmt, args)
#endif

namespace kovrat {

enum class LogLevel {
    Debug,    // a trace for the one looking into a fault (every touch, every cell drawn)
    Info,     // what happened: the game's own trace lines
    Warning,  // something did not work and the game goes on without it
    Error,    // the program cannot go on (or a whole feature is gone)
};

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;
    using LevelSink = std::function<void(LogLevel level, const std::string& line)>;

    // Formats one line and hands it to the sink. Safe from any thread.
    static void debug(const char* format, ...) KOVRAT_PRINTF(1, 2);
    static void print(const char* format, ...) KOVRAT_PRINTF(1, 2);
    static void warning(const char* format, ...) KOVRAT_PRINTF(1, 2);
    static void error(const char* format, ...) KOVRAT_PRINTF(1, 2);
    static void line(const std::string& text) { line(LogLevel::Info, text); }
    static void line(LogLevel level, const std::string& text);
    // Replaces the sink with one that takes every line, whatever its level; an empty sink
    // restores stderr. Returns the previous one, which set again restores exactly what it was,
    // through either call (a sink of the other kind comes back as itself, not wrapped again).
    static Sink setSink(Sink sink);
    // The same for a sink that is told each line's level.
    static LevelSink setLevelSink(LevelSink sink);
};

}  // namespace kovrat

#define klogDebug(...) ::kovrat::Log::debug(__VA_ARGS__)
#define klog(...) ::kovrat::Log::print(__VA_ARGS__)
#define klogWarning(...) ::kovrat::Log::warning(__VA_ARGS__)
#define klogError(...) ::kovrat::Log::error(__VA_ARGS__)
