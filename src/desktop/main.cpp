// The desktop program: opens a window through SDL and runs the game in it.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopRunner.h"
#include "app/ScoresExport.h"
#include "app/SolveCommand.h"

int main(int argc, char** argv) {
    // Read before anything else, so that the time handed to runDesktop includes the heap set-up
    // and the parsing.
    const auto started = std::chrono::steady_clock::now();
    // Comes before the argument strings below, the first memory main itself allocates.
    kovrat::setUpDesktopHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    kovrat::CommandLine options = kovrat::CommandLine::parse(args);
    std::string program = argc > 0 ? argv[0] : "kovrat";
    // Checked ahead of help and version, so a bad option wins over both; status 2 sets it apart
    // from the 1 of a failed report.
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
    // The order decides when several are set: scores before solve, and the window only when
    // neither is.
    if (options.scores) return ScoresExport::print(options.dataDir, options.json, options.rules);
    if (options.solve) return kovrat::SolveCommand::run(options);
    return kovrat::runDesktop(options, program, started);
}
