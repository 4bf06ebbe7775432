// Parameters written as one command-line text, split into the arguments a
// program receives.
#pragma once
#include <string>
#include <vector>

namespace moruka {

// Splits at spaces and tabs outside double quotes; the quotes themselves are
// removed, "" is an empty argument, and \" is a double quote kept in the
// argument (inside quotes or not). Any other character, a line feed or a
// backslash too, is part of its argument.
std::vector<std::string> SplitCommandParameters(const std::string& params);

}  // namespace moruka
