// libFuzzer target: the stored scores (kovrat_fuzz::checkScores).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_scores", kovrat_fuzz::checkScores)
