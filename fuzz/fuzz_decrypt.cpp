// libFuzzer target: the stored-score decryption (kovrat_fuzz::checkDecrypt).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_decrypt", kovrat_fuzz::checkDecrypt)
