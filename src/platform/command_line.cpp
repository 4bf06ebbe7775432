#include "platform/command_line.h"

namespace moruka {

std::vector<std::string> SplitCommandParameters(const std::string& params) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : params) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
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
