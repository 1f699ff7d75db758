// The libFuzzer entry points of one target around one check of FuzzBodies.h: a failed check
// stops the run with its reason. Damaged inputs log a line each; the fuzzer's own output is what
// matters, so the log goes nowhere.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "FuzzBodies.h"
#include "engine/base/Log.h"

#define KOVRAT_FUZZ_TARGET(name, check)                                              \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                             \
        kovrat::Log::setSink([](const std::string&) {});                             \
        return 0;                                                                    \
    }                                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {        \
        if (const char* failure = check(data, size)) {                               \
            std::fprintf(stderr, name ": %s (input of %zu bytes)\n", failure, size); \
            std::abort();                                                            \
        }                                                                            \
        return 0;                                                                    \
    }
