// The archive words (圧縮, 解凍), for the application's list of families.
#pragma once
#include "core/word_api.h"

namespace moruka {

extern const WordFamily kArchiveFamily;

}  // namespace moruka
