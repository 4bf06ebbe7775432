// The configuration of the unit tests' interpreters: the words their test
// program knows (test_words.cpp: the standard families and the bundle road;
// gui_words_main.cpp: the GUI families, objects and clipboard too).
#pragma once
#include <string>
#include <vector>

#include "core/interp_setup.h"

namespace moruka {
InterpConfig TestSetup(Host& host);
// Runs a script with the standard families and one word's routine replaced
// by a test routine (the test family is listed first, so it keeps the word);
// returns what was said once the run has ended.
std::vector<std::string> RunWithWord(const char* name, WordRoutine routine, const std::string& script);
}  // namespace moruka
