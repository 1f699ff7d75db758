// libFuzzer entry for kovrat_fuzz::checkDecrypt; a failed check stops the run with its reason.
#include <cstdio>
#include <cstdlib>

#include "FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = kovrat_fuzz::checkDecrypt(data, size)) {
        std::fprintf(stderr, "fuzz_decrypt: %s\n", failure);
        std::abort();
    }
    return 0;
}
