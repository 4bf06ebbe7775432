// The clipboard the GUI library gives the program (core/clipboard.h).
#pragma once
#include "core/clipboard.h"

namespace moruka {
TextClipboard& GuiClipboard();
}
