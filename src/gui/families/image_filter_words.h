// The image filter family (反転, 回転, 補正, ボカシ and the rest).
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kImageFilterFamily;
}
