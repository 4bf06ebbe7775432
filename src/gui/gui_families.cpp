// The GUI families, in registration order, for the program's list (main.cpp).
#include "gui/gui_families.h"

namespace moruka {

std::span<const WordFamily* const> GuiFamilies() { return {}; }

}  // namespace moruka
