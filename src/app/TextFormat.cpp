/*
 * Formats through vsnprintf into a fixed stack buffer, which cuts longer text short.
 */
#include "app/TextFormat.h"

#include <cstdarg>
#include <cstdio>

std::string formatText(const char* pattern, ...) {
    char line[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(line, sizeof line, pattern, args);
    va_end(args);
    return line;
}
