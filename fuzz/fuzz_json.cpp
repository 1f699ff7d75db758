// libFuzzer entry for kovrat_fuzz::checkJson; a failed check stops the run with its reason.
#include <cstdio>
#include <cstdlib>

#include "FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = kovrat_fuzz::checkJson(data, size)) {
        std::fprintf(stderr, "fuzz_json: %s\n", failure);
        std::abort();
    }
    return 0;
}
