// The engine's printf-style log. Every line goes to one sink (stderr by default); tests capture it.
#pragma once

#include <functional>
#include <string>

#if defined(__GNUC__)
#define KOVRAT_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KOVRAT_PRINTF(fmt, args)
#endif

namespace kovrat {

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Formats one line and hands it to the sink. Safe from any thread.
    static void print(const char* format, ...) KOVRAT_PRINTF(1, 2);
    static void line(const std::string& text);
    // Replaces the sink; an empty sink restores stderr. Returns the previous one.
    static Sink setSink(Sink sink);
};

}  // namespace kovrat

#define klog(...) ::kovrat::Log::print(__VA_ARGS__)
