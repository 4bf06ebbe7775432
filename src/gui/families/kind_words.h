// The family of kind-specific object words: trees, tabs, the grid's row
// selection, rich edits, edit commands, Tエディタ settings and the browser.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kKindWordsFamily;
}
