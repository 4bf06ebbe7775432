// The family of 母艦's icon and its notification-area icon.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kTrayFamily;
}
