// The private-profile text format of INI files, on CP932 bytes.
#pragma once
#include <string>
#include <string_view>

#include "base/export.h"

namespace moruka {

// The value of key in the first section of that name, trimmed but otherwise
// as written; false when the key is absent. Names compare without ASCII case.
bool IniReadAsWritten(const std::string& text, std::string_view section, std::string_view key, std::string& value);
// The same with one pair of enclosing quotes ("…" or '…') removed.
MORUKA_API bool IniRead(const std::string& text, std::string_view section, std::string_view key, std::string& value);

// Sets key in section to value, editing the text in place: the key's line is
// changed, or a line is added at the end of the section, or the section is
// appended. False (text unchanged) for names or a value the format cannot
// hold: line breaks, "]" in a section, "=" in a key, an empty key.
MORUKA_API bool IniWrite(std::string& text, std::string_view section, std::string_view key, std::string_view value);

}  // namespace moruka
