// The private-profile text format (see ini_profile.h).
#include "packaging/ini_profile.h"

#include <vector>

#include "base/sjis.h"

namespace moruka {

namespace {

// One line of the file: [begin, end) is its text, [end, next) its line break.
struct Line {
  std::size_t begin, end, next;
};

void CutLines(const std::string& text, std::vector<Line>& lines) {
  std::size_t i = 0, n = text.size();
  while (i < n) {
    std::size_t e = i;
    while (e < n && text[e] != '\r' && text[e] != '\n') ++e;  // CR and LF are never second bytes
    std::size_t next = e;
    if (next < n && text[next] == '\r') ++next;
    if (next < n && text[next] == '\n') ++next;
    lines.push_back({i, e, next});
    i = next;
  }
}

// The section named by a line ("[ name ]"), or false for another line.
bool SectionOf(std::string_view line, std::string& name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = FindChar(t, "]", 1);
  name = Trim(std::string_view(t).substr(1, (close == std::string::npos ? t.size() : close) - 1));
  return true;
}

// The offset of "=" in a key line, or npos for a comment or another line.
std::size_t KeyLineEquals(std::string_view line) {
  std::string t = TrimLeft(line);
  if (t.empty() || t[0] == ';') return std::string::npos;
  return FindChar(line, "=");
}

// Finds the first section of that name: `header` is its header line, `end`
// the line of the next section (or the line count). False when absent.
bool FindSection(const std::string& text, const std::vector<Line>& lines, std::string_view section, std::size_t& header,
                 std::size_t& end) {
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view l(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    if (!SectionOf(l, name) || !SameAsciiNoCase(name, Trim(section))) continue;
    header = i;
    end = i + 1;
    while (end < lines.size() &&
           !SectionOf(std::string_view(text.data() + lines[end].begin, lines[end].end - lines[end].begin), name))
      ++end;
    return true;
  }
  return false;
}

// The line index of the key within the section's lines, or npos.
std::size_t FindKey(const std::string& text, const std::vector<Line>& lines, std::size_t from, std::size_t to,
                    std::string_view key, std::size_t& equals) {
  std::string k = Trim(key);
  for (std::size_t i = from; i < to; ++i) {
    std::string_view l(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    std::size_t eq = KeyLineEquals(l);
    if (eq != std::string::npos && SameAsciiNoCase(Trim(l.substr(0, eq)), k)) {
      equals = eq;
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

bool IniReadAsWritten(const std::string& text, std::string_view section, std::string_view key, std::string& value) {
  std::vector<Line> lines;
  CutLines(text, lines);
  std::size_t header, end, eq;
  if (!FindSection(text, lines, section, header, end)) return false;
  std::size_t i = FindKey(text, lines, header + 1, end, key, eq);
  if (i == std::string::npos) return false;
  value = Trim(std::string_view(text.data() + lines[i].begin + eq + 1, lines[i].end - lines[i].begin - eq - 1));
  return true;
}

bool IniRead(const std::string& text, std::string_view section, std::string_view key, std::string& value) {
  if (!IniReadAsWritten(text, section, key, value)) return false;
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return true;
}

bool IniWrite(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
  std::string sec = Trim(section), k = Trim(key);
  auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  if (k.empty() || hasBreak(sec) || hasBreak(k) || hasBreak(value) || FindChar(sec, "]") != std::string::npos ||
      FindChar(k, "=") != std::string::npos || k[0] == '[' || k[0] == ';')
    return false;
  std::vector<Line> lines;
  CutLines(text, lines);
  std::size_t header, end, eq;
  if (!FindSection(text, lines, sec, header, end)) {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text.append("[").append(sec).append("]\r\n").append(k).append("=").append(value).append("\r\n");
    return true;
  }
  std::size_t i = FindKey(text, lines, header + 1, end, k, eq);
  if (i != std::string::npos) {
    std::size_t from = lines[i].begin + eq + 1;
    text.replace(from, lines[i].end - from, value);
    return true;
  }
  // After the section's last non-blank line.
  std::size_t last = header;
  for (std::size_t j = header + 1; j < end; ++j)
    if (!Trim(std::string_view(text.data() + lines[j].begin, lines[j].end - lines[j].begin)).empty()) last = j;
  std::string add = k + "=" + std::string(value) + "\r\n";
  if (lines[last].next == lines[last].end) add = "\r\n" + add;  // the last line had no break
  text.insert(lines[last].next, add);
  return true;
}

}  // namespace moruka
