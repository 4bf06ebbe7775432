// The picture display family (画像表示, 画像拡大表示).
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kPictureFamily;
}
