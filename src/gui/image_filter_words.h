// The image filter family (反転, 回転, 補正, ボカシ and the rest).
#pragma once
#include "words/word_api.h"

namespace moruka {
extern const WordFamily kImageFilterFamily;
}
