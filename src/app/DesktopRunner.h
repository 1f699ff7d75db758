// Sets the engine up on the SDL back end for the desktop program and runs the application.
#pragma once

#include <chrono>
#include <string>

#include "app/CommandLine.h"

namespace kovrat {

// Returns the program's exit status: 0 after a normal end, 1 when no window can be opened.
// `started` is when the program began, for the first-frame diagnostic.
int runDesktop(const CommandLine& options, const std::string& programPath,
               std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now());

// How the desktop program's heap is kept, set before anything allocates much (and by the
// benchmarks that measure its memory, so they measure the same heap).
void setUpDesktopHeap();

}  // namespace kovrat
