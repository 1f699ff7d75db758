// libFuzzer entry for kovrat_fuzz::checkJsonWrite: trees of every kind, written and read back.
#include <cstdio>
#include <cstdlib>

#include "FuzzBodies.h"
#include "engine/base/Log.h"

// The writer logs every value it leaves out; the fuzzer's own output is what matters.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kovrat::Log::setSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* failure = kovrat_fuzz::checkJsonWrite(data, size)) {
        std::fprintf(stderr, "fuzz_json_write: %s\n", failure);
        std::abort();
    }
    return 0;
}
