// The timer family.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kTimerFamily;
}
