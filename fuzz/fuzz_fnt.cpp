// libFuzzer target: the BMFont text reader (kovrat_fuzz::checkBitmapFont).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_fnt", kovrat_fuzz::checkBitmapFont)
