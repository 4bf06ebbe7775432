// The image copy, size, depth, icon and save family.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kImageFileFamily;
}
