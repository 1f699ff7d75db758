// libFuzzer entry for kovrat_fuzz::checkScores; a failed check stops the run with its reason.
#include <cstdio>
#include <cstdlib>

#include "FuzzBodies.h"
#include "engine/base/Log.h"

// Damaged inputs log a line each; the fuzzer's own output is what matters.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kovrat::Log::setSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = kovrat_fuzz::checkScores(data, size)) {
        std::fprintf(stderr, "fuzz_scores: %s (input of %zu bytes)\n", failure, size);
        std::abort();
    }
    return 0;
}
