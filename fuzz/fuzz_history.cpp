// libFuzzer target: the history file of finished games, games.txt (kovrat_fuzz::checkHistory).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_history", kovrat_fuzz::checkHistory)
