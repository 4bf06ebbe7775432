// The configuration of the unit tests' interpreters: the words their test
// program knows (test_words.cpp: the standard families and the bundle road;
// gui_words_main.cpp: the GUI families, objects and clipboard too).
#pragma once
#include "core/interp_setup.h"

namespace moruka {
InterpConfig TestSetup(Host& host);
}  // namespace moruka
