// libFuzzer entry for kovrat_fuzz::checkBase64; a failed check stops the run with its reason.
#include <cstdio>
#include <cstdlib>

#include "FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = kovrat_fuzz::checkBase64(data, size)) {
        std::fprintf(stderr, "fuzz_base64: %s\n", failure);
        std::abort();
    }
    return 0;
}
