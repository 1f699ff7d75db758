// libFuzzer target: the JSON reader (kovrat_fuzz::checkJson).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_json", kovrat_fuzz::checkJson)
