// The family that records and restores 母艦's position in an INI file.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kFormPositionFamily;
}
