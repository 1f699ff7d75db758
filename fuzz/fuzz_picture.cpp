// libFuzzer target: picture headers against the decoder (kovrat_fuzz::checkPictureHeader).
#include "FuzzEntry.h"

KOVRAT_FUZZ_TARGET("fuzz_picture", kovrat_fuzz::checkPictureHeader)
