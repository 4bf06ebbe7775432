// Parameters written as one command-line text, split into the arguments a
// program receives.
#pragma once
#include <string>
#include <vector>

namespace moruka {

// Splits at spaces outside double quotes; the quotes themselves are
// removed, and "" is an empty argument.
std::vector<std::string> SplitCommandParameters(const std::string& params);

}  // namespace moruka
