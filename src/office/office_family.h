// The spreadsheet and word-processor words (エクセル…, ワード…), for the
// application's list of families.
#pragma once
#include "core/word_api.h"

namespace moruka {

extern const WordFamily kOfficeFamily;

}  // namespace moruka
