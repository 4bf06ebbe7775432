// The menu family and the item creation that 作る shares.
#pragma once
#include <string>

#include "core/word_api.h"
#include "gui/objects/object_model.h"

namespace moruka {

extern const WordFamily kMenuFamily;

// Creates the menu item `name` under `parent`: "__MainMenu__" (母艦's menu
// bar), "__LastMenuItem__" or empty (the last top-level item), or a live
// メニュー or ポップアップ object. `failSuffix` follows every message.
TObjNode& CreateMenuItem(Interp& in, const std::string& parent, std::string name, const std::string& failSuffix);

}  // namespace moruka
