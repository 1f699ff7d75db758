// The desktop program: opens a window through SDL and runs the game in it.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/CommandLine.h"
#include "app/DesktopRunner.h"
#include "app/ScoresExport.h"
#include "app/SolveCommand.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    // One heap for every thread: the pictures decoded on worker threads at start-up would
    // otherwise each leave a heap of their own behind, close to a megabyte of resident memory.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    kovrat::CommandLine options = kovrat::CommandLine::parse(args);
    std::string program = argc > 0 ? argv[0] : "kovrat";
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", program.c_str(),
                     options.error.c_str(), program.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kovrat::CommandLine::usage(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", kovrat::CommandLine::versionText().c_str());
        return 0;
    }
    if (options.scores) return ScoresExport::print(options.dataDir, options.json, options.rules);
    if (options.solve) return kovrat::SolveCommand::run(options);
    return kovrat::runDesktop(options, program, started);
}
