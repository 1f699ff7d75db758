// Sets the engine up on the SDL back end for the desktop program and runs the application.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace kovrat {

// Returns the program's exit status: 0 after a normal end, 1 when no window can be opened.
int runDesktop(const CommandLine& options, const std::string& programPath);

}  // namespace kovrat
