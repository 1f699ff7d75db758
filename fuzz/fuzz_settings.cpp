// libFuzzer target: the settings file: reading, salvage, set-aside and the round trip
// (kovrat_fuzz::checkSettings).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_settings", kovrat_fuzz::checkSettings)
