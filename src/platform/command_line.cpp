/*
 * Splits the text into arguments in one pass, tracking whether it is inside quotes and whether the
 * current argument has begun.
 */
#include "platform/command_line.h"

namespace moruka {

std::vector<std::string> SplitCommandParameters(const std::string& params) {
  std::vector<std::string> out;
  std::string cur;
  // `any` marks that an argument has begun, so "" still yields an empty argument.
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const char c = params[i];
    if (c == '\\' && i + 1 < params.size() && params[i + 1] == '"') {
      cur += '"';
      any = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

}  // namespace moruka
