// libFuzzer target: property lists and the particle settings read from them
// (kovrat_fuzz::checkPropertyList).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_plist", kovrat_fuzz::checkPropertyList)
