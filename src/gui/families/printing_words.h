// The printing family: printing_words.cpp (the words) and printing_job.cpp
// (the run's printer and its jobs).
#pragma once
#include "core/word_api.h"

namespace moruka {

extern const WordFamily kPrintingFamily;

}  // namespace moruka
