// SHA-256 of a byte string, as 64 lower-case hexadecimal digits: a name
// derived from text that nobody can make two different texts share.
#pragma once
#include <string>
#include <string_view>

namespace moruka {

std::string Sha256Hex(std::string_view bytes);

}  // namespace moruka
