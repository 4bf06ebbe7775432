// FTP listings and data-port texts.
#include "net/ftp_text.h"

#include <cctype>
#include <cstdlib>

namespace moruka {

namespace {

// Only a blank or a tab separates fields; CR and LF are already stripped before any field is cut.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The fields of a line with where each starts.
struct Field {
  std::string_view text;
  std::size_t at;
};
// Cuts at most `most` fields and leaves the rest of the line uncut, so callers take a name that
// holds blanks by offset instead; "a  b c" with most 2 gives {"a",0} and {"b",3}.
std::vector<Field> Fields(std::string_view line, std::size_t most) {
  std::vector<Field> out;
  std::size_t i = 0;
  while (out.size() < most) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    out.push_back({line.substr(start, i - start), start});
  }
  return out;
}

// An empty string is false, so a missing day, size or port part never counts as a number.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Matches the twelve three-letter month abbreviations without regard to case: "Dec" and "DEC"
// match, "December" does not.
bool IsMonth(std::string_view s) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (s.size() != 3) return false;
  for (const char* m : kMonths) {
    bool same = true;
    for (int i = 0; i < 3; ++i) same = same && std::tolower(static_cast<unsigned char>(s[i])) == m[i];
    if (same) return true;
  }
  return false;
}

// Without a colon this needs exactly four digits ("2024"); with one, both sides must be digits
// ("03:33"). "03:" fails because its empty right side is not digits.
bool IsTimeOrYear(std::string_view s) {
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) return s.size() == 4 && AllDigits(s);
  return AllDigits(s.substr(0, colon)) && AllDigits(s.substr(colon + 1));
}

// The rest of the line after the field's single separating blank.
std::string_view After(std::string_view line, const Field& f) {
  // When the field ends the line there is nothing after it, so the view is empty. A second blank
  // after the field stays in the result, so a name that starts with a blank keeps it.
  const std::size_t end = f.at + f.text.size();
  return end + 1 <= line.size() ? line.substr(end + 1) : std::string_view();
}

// DOS form: a date holding '-', a time holding ':', then "<DIR>" or a size of digits; the name is
// whatever follows after the blanks. "12-14-26  03:33AM  <DIR>  my docs" gives folder "my docs".
bool ParseDos(std::string_view line, ListingEntry& out) {
  const std::vector<Field> f = Fields(line, 3);
  if (f.size() < 3 || f[0].text.find('-') == std::string_view::npos || f[1].text.find(':') == std::string_view::npos)
    return false;
  out.folder = f[2].text == "<DIR>";
  if (!out.folder && !AllDigits(f[2].text)) return false;
  std::size_t i = f[2].at + f[2].text.size();
  while (i < line.size() && IsSpace(line[i])) ++i;
  out.name = std::string(line.substr(i));
  return !out.name.empty();
}

}  // namespace

bool ParseListingLine(std::string_view line, ListingEntry& out) {
  out = ListingEntry();
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // A Unix line fails this test because its second field, the link count, has no ':'.
  if (ParseDos(line, out)) return true;
  const std::vector<Field> f = Fields(line, 9);
  // "total 12" is a header line, and fewer than four fields cannot hold a mode plus a month, day
  // and time.
  if (f.size() < 4 || f[0].text == "total") return false;
  // The date: a month, a day, then a time or a year; the name follows.
  for (std::size_t i = 1; i + 2 < f.size(); ++i) {
    if (!IsMonth(f[i].text) || !AllDigits(f[i + 1].text) || !IsTimeOrYear(f[i + 2].text)) continue;
    std::string_view name = After(line, f[i + 2]);
    // The first character of the mode field decides: 'd' is a folder, 'l' is a link.
    out.folder = std::tolower(static_cast<unsigned char>(f[0].text[0])) == 'd';
    out.link = std::tolower(static_cast<unsigned char>(f[0].text[0])) == 'l';
    if (out.link) {
      const std::size_t arrow = name.find(" -> ");
      if (arrow != std::string_view::npos) name = name.substr(0, arrow);
    }
    out.name = std::string(name);
    return !out.name.empty();
  }
  return false;
}

// Splits at each LF, drops one CR before it and skips empty lines; a last line without LF is kept.
// "a\r\n\r\nb" gives {"a","b"}.
std::vector<std::string> ListingLines(std::string_view bytes) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t lf = bytes.find('\n', i);
    if (lf == std::string_view::npos) lf = bytes.size();
    std::size_t end = lf;
    if (end > i && bytes[end - 1] == '\r') --end;
    if (end > i) out.emplace_back(bytes.substr(i, end - i));
    i = lf + 1;
  }
  return out;
}

int PassivePort(std::string_view reply) {
  const std::size_t open = reply.find('(');
  const std::size_t close = reply.find(')', open);
  if (open == std::string_view::npos || close == std::string_view::npos) return 0;
  const std::string inside(reply.substr(open + 1, close - open - 1));
  long port = 0;
  // EPSV form: any delimiter three times, the digits, the delimiter again. "|||5000|" leaves
  // "5000".
  if (inside.size() > 4 && inside[0] == inside[1] && inside[1] == inside[2] && inside.back() == inside[0]) {
    const std::string digits = inside.substr(3, inside.size() - 4);
    if (!AllDigits(digits)) return 0;
    port = std::strtol(digits.c_str(), nullptr, 10);
  } else {
    // PASV form: exactly six comma-separated parts of one to three digits; only the last two make
    // the port.
    long v[6];
    int n = 0;
    std::size_t i = 0;
    while (n < 6 && i <= inside.size()) {
      std::size_t comma = inside.find(',', i);
      if (comma == std::string::npos) comma = inside.size();
      const std::string part = inside.substr(i, comma - i);
      if (!AllDigits(part) || part.size() > 3) return 0;
      v[n++] = std::strtol(part.c_str(), nullptr, 10);
      i = comma + 1;
    }
    // After the sixth part i is past the end; a smaller i means text remained.
    // "h1,h2,h3,h4,19,136" gives 19*256+136 = 5000.
    if (n != 6 || i <= inside.size() || v[4] > 255 || v[5] > 255) return 0;
    port = v[4] * 256 + v[5];
  }
  // A port outside 1 to 65535, such as "|||0|" or "|||70000|", gives 0.
  return port >= 1 && port <= 65535 ? static_cast<int>(port) : 0;
}

std::string EprtArgument(const std::string& address, bool ipv6, int port) {
  return std::string(ipv6 ? "|2|" : "|1|") + address + "|" + std::to_string(port) + "|";
}

// The port goes as its high and low bytes: 5000 becomes 19 and 136.
std::string PortArgument(const std::string& ipv4, int port) {
  std::string out;
  for (char c : ipv4) out += c == '.' ? ',' : c;
  return out + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

}  // namespace moruka
