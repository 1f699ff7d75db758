// printf-style text for what the command line prints: a line at a time, short.
#pragma once

#include <string>

// The text of `pattern` filled in as printf fills it (at most 255 characters).
std::string formatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
