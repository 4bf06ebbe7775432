// The network word families of the Qt module, listed beside the GUI ones.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kTcpFamily;
extern const WordFamily kHttpFamily;
extern const WordFamily kMailFamily;
extern const WordFamily kFtpFamily;
extern const WordFamily kDdeFamily;
}  // namespace moruka
