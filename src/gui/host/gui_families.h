// The word families of the GUI: they need Qt and so live beside the Qt host.
#pragma once
#include <span>

#include "core/word_api.h"

namespace moruka {

std::span<const WordFamily* const> GuiFamilies();

// While steps run without a word that pumps, windows still repaint and
// close about every 100 ms; input and script events wait for a pump.
void KeepWindowsResponsive(Interp& in);

}  // namespace moruka
