// The GUI object family and the creation every creating word shares.
#pragma once
#include <string>

#include "core/word_api.h"
#include "gui/objects/object_model.h"

namespace moruka {

extern const WordFamily kObjectFamily;

// Creates an object of a kind by name at (x, y) or at the placement cursor:
// the control, its place, its events, its dictionary word and その.
// `failSuffix` follows every message (作る adds its own note); with it, a
// name that is only a variable is taken over.
TObjNode& CreateObject(Interp& in, int kind, const std::string& name, bool atCursor, int x, int y,
                       const std::string& failSuffix);

}  // namespace moruka
