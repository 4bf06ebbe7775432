// The database words (DB接続 … DBフィールド数取得) on Qt SQL: a family of
// the Qt module that needs its application object and no window.
#pragma once
#include "core/word_api.h"

namespace moruka {
extern const WordFamily kDbFamily;
}  // namespace moruka
