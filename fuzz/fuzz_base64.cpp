// libFuzzer target: Base64 text (kovrat_fuzz::checkBase64).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_base64", kovrat_fuzz::checkBase64)
