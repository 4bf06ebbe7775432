// A light scan of a script for the language server: literals and comments
// blanked (byte offsets kept), then labels at line starts and assignments
// at sentence starts. It reads as the runtime reads, closely enough for
// completion and navigation; it never raises and never loops on bad input.
#include "lsp/script_index.h"

#include <algorithm>
#include <cctype>

namespace moruka::lsp {

namespace {

// Byte length of the UTF-8 character at i, judged by its lead byte alone. A stray continuation
// byte (0x80–0xBF) counts as one byte, so every scan still advances. The result is clipped at the
// string end, so a lone 0xE3 as the last byte gives 1 rather than 3.
std::size_t CharLength(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - i);
}

// Compares whole character strings, so a multi-byte character matches only as a complete unit,
// never by a prefix.
bool IsOneOf(std::string_view ch, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), ch) != set.end();
}

// Requires i < s.size(), since CharLength reads s[i].
std::string_view CharAt(std::string_view s, std::size_t i) { return s.substr(i, CharLength(s, i)); }

// Characters that end a name: ASCII punctuation and space (but _), and
// their full-width forms, brackets and quotes.
bool EndsName(std::string_view ch) {
  // A single byte ends a name when it is a control byte, a space, or ASCII other than a letter, a
  // digit or "_". A lone byte of 0x80 or more does not end one. Multi-byte characters end a name
  // only when listed, so kana and kanji run on inside a name.
  if (ch.size() == 1) {
    unsigned char c = static_cast<unsigned char>(ch[0]);
    return c <= ' ' || (c < 0x80 && c != '_' && !std::isalnum(c));
  }
  return IsOneOf(ch, {"　", "「", "」", "『", "』", "（", "）", "、", "。", "，", "；", "＝", "＜", "＞", "＋", "－",
                      "＊", "／", "＃", "＆", "｛", "｝", "”",  "“",  "’",  "‘",  "｢",  "｣",  "＄", "＠", "？", "！"});
}

// Blanks literals and comments of the whole text, keeping every byte's
// place: a literal becomes quote bytes ("), a comment spaces.
class Blanker {
 public:
  // kind_ carries over between calls, so lines must be passed in order from the top; block
  // comments, braces and quoted literals may span lines. The opening character is filled by the
  // kind Step has just entered, and the closing one by the kind before Step left it, so both ends
  // are blanked. For example, a="x" becomes a=""" and x//c becomes x followed by three spaces.
  std::string Line(std::string_view line) {
    std::string out(line);
    for (std::size_t i = 0; i < line.size();) {
      std::string_view ch = CharAt(line, i);
      // next is empty at the line end, so a two-character opener or closer never straddles two
      // lines.
      std::string_view next = i + ch.size() < line.size() ? CharAt(line, i + ch.size()) : std::string_view();
      Kind was = kind_;
      // Clipped so a two-character step never runs past the line.
      std::size_t width = std::min(Step(ch, next), line.size() - i);
      Kind k = was != kNone ? was : kind_;
      if (k != kNone) std::fill_n(out.begin() + i, width, Fill(k));
      i += width;
    }
    // Only a line comment ends with its line; the other kinds stay open into the next line.
    if (kind_ == kLineComment) kind_ = kNone;
    return out;
  }

 private:
  enum Kind { kNone, kLineComment, kBlock, kBrace, kQuoted, kRaw, kAtRaw };
  // Literals become '"' bytes, which are ASCII punctuation and so end names. Comments and braces
  // become spaces, which SkipBlanks passes over.
  char Fill(Kind k) const { return k == kQuoted || k == kRaw || k == kAtRaw ? '"' : ' '; }

  // Moves the state over one character; returns how many bytes it covers
  // (two characters for "//", "/*", "*/", "@@X").
  std::size_t Step(std::string_view ch, std::string_view next) {
    switch (kind_) {
      case kNone:
        return Open(ch, next);
      case kLineComment:
        return ch.size();
      case kBlock:
        if (IsOneOf(ch, {"*", "＊"}) && IsOneOf(next, {"/", "／"})) {
          kind_ = kNone;
          return ch.size() + next.size();
        }
        return ch.size();
      case kBrace:
        if (IsOneOf(ch, {"}", "｝"})) kind_ = kNone;
        return ch.size();
      case kQuoted:
        // A backslash takes the next character with it, so an escaped quote does not close the
        // literal.
        if (ch == "\\" && !next.empty()) return ch.size() + next.size();
        // Any of these quotes closes the literal, whichever one opened it. "”" closes only a
        // literal opened by '"' or '”', not one opened by 「 or ｢.
        if (IsOneOf(ch, {"」", "「", "\"", "｣", "｢"}) || (ch == "”" && !byKagi_)) kind_ = kNone;
        return ch.size();
      case kRaw:
        if (IsOneOf(ch, {"』", "『", "`", "‘", "｀"})) kind_ = kNone;
        return ch.size();
      case kAtRaw:
        // In "@@|abc|" the first "|" becomes rawEnd_, and the literal ends at the next "|".
        if (atPending_) {  // the character after "@@" closes the literal
          atPending_ = false;
          rawEnd_ = std::string(ch);
        } else if (ch == rawEnd_) {
          kind_ = kNone;
        }
        return ch.size();
    }
    return ch.size();
  }

  std::size_t Open(std::string_view ch, std::string_view next) {
    // The apostrophe forms start a comment that runs to the line end.
    if (IsOneOf(ch, {"'", "’", "＇"})) {
      kind_ = kLineComment;
    } else if (IsOneOf(ch, {"/", "／"}) && IsOneOf(next, {"/", "／"})) {
      kind_ = kLineComment;
    } else if (IsOneOf(ch, {"/", "／"}) && IsOneOf(next, {"*", "＊"})) {
      kind_ = kBlock;
      return ch.size() + next.size();
    } else if (IsOneOf(ch, {"{", "｛"})) {
      kind_ = kBrace;
    } else if (IsOneOf(ch, {"「", "\"", "｢", "”"})) {
      kind_ = kQuoted;
      // True only for 「 and ｢, the openers that "”" must not close.
      byKagi_ = ch != "\"" && ch != "”";
    } else if (IsOneOf(ch, {"『", "`", "‘", "｀"})) {
      kind_ = kRaw;
    } else if (IsOneOf(ch, {"@", "＠"}) && IsOneOf(next, {"@", "＠"})) {
      kind_ = kAtRaw;
      atPending_ = true;
      // Both "@" are consumed, so the second one is not taken as the closing character.
      return ch.size() + next.size();
    }
    return ch.size();
  }

 private:
  Kind kind_ = kNone;
  bool byKagi_ = false, atPending_ = false;
  // The single character that closes the current @@ literal.
  std::string rawEnd_;
};

// The byte after the run of name characters starting at `from`.
std::size_t NameEnd(std::string_view code, std::size_t from) {
  // Returns `from` itself when the character there ends a name, so end == from means no name
  // starts there.
  std::size_t i = from;
  while (i < code.size() && !EndsName(CharAt(code, i))) i += CharLength(code, i);
  return i;
}

// Skips spaces, tabs, full-width spaces and "、", stopping at `to`.
std::size_t SkipBlanks(std::string_view code, std::size_t i, std::size_t to) {
  while (i < to && (code[i] == ' ' || code[i] == '\t' || CharAt(code, i) == "　" || CharAt(code, i) == "、"))
    i += CharLength(code, i);
  return i;
}

}  // namespace

// A 4-byte UTF-8 character lies outside the BMP and takes two UTF-16 units; every other length
// takes one. A byte inside a character counts that whole character. In "aあ😀", byte 4 gives column
// 2 and byte 8 gives column 4.
int Utf16Column(std::string_view line, std::size_t byte) {
  int column = 0;
  for (std::size_t i = 0; i < line.size() && i < byte;) {
    std::size_t n = CharLength(line, i);
    column += n == 4 ? 2 : 1;
    i += n;
  }
  return column;
}

// Walks characters until the column is reached, so a column inside a surrogate pair lands after
// the whole character. Column 3 in "aあ😀" gives byte 8, and a column past the end gives
// line.size().
std::size_t ByteOfColumn(std::string_view line, int column) {
  std::size_t i = 0;
  for (int c = 0; i < line.size() && c < column;) {
    std::size_t n = CharLength(line, i);
    c += n == 4 ? 2 : 1;
    i += n;
  }
  return i;
}

std::string NameAt(std::string_view line, std::size_t at, const std::vector<std::string_view>& names,
                   std::size_t* start) {
  if (at >= line.size()) {
    if (line.empty()) return {};
    // This lets a cursor at the line end find the name that ends there.
    at = line.size() - 1;  // the cursor after the last character
  }
  constexpr std::size_t kLongestName = 96;
  std::string_view best;
  std::size_t bestStart = 0;
  for (std::size_t s = 0; s <= at; s += CharLength(line, s)) {
    // Only starts within kLongestName bytes before `at` are tried, which bounds the work on long
    // lines.
    if (s + kLongestName < at) continue;
    for (std::string_view n : names) {
      // A name written at s covers `at` when s + size > at. Only a strictly longer name replaces
      // the best one, so on a tie the earlier start wins. In "xabc" with at = 3, "abc" at byte 1
      // covers it (1 + 3 > 3) but "ab" there does not (1 + 2 = 3).
      if (n.size() > best.size() && s + n.size() > at && line.substr(s, n.size()) == n) {
        best = n;
        bestStart = s;
      }
    }
  }
  // When nothing matches, *start is 0 and the result is empty.
  if (start) *start = bestStart;
  return std::string(best);
}

// Splits on '\n' and drops one trailing '\r' per line. A text ending in '\n' gets a final empty
// line, and empty text gets one empty line, so the line count is the newline count plus one,
// matching LSP line numbers.
ScriptIndex::ScriptIndex(std::string_view text) {
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t nl = text.find('\n', from);
    std::string_view line = text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  Scan();
}

void ScriptIndex::Scan() {
  Blanker blanker;
  // Every line is blanked before any is indexed, because blanker state carries across lines.
  // code_[n] keeps the byte offsets of lines_[n], so Add can measure columns on the original text.
  for (const std::string& line : lines_) code_.push_back(blanker.Line(line));
  for (int n = 0; n < static_cast<int>(code_.size()); ++n) {
    std::string_view code = code_[n];
    std::size_t i = SkipBlanks(code, 0, code.size());
    std::string_view first = i < code.size() ? CharAt(code, i) : std::string_view();
    // A line whose first non-blank character is "*" defines a label. The rest of that line is
    // never scanned for assignments.
    if (first == "*" || first == "＊") {
      std::size_t name = SkipBlanks(code, i + first.size(), code.size());
      std::size_t end = NameEnd(code, name);
      // A "*" with no name after it defines nothing.
      if (end == name) continue;
      std::string pattern;
      std::size_t open = SkipBlanks(code, end, code.size());
      std::string_view paren = open < code.size() ? CharAt(code, open) : std::string_view();
      if (paren == "(" || paren == "（") {
        std::size_t close = code.find(')', open);
        std::size_t wide = code.find("）", open);
        // npos is the largest value, so min picks whichever closing parenthesis was found first;
        // with neither found the pattern stays empty.
        close = std::min(close, wide);
        if (close != std::string_view::npos)
          pattern = std::string(code.substr(open + paren.size(), close - open - paren.size()));
      }
      // Empty parentheses, as in "*f()", still give a Label, since only a non-empty pattern makes
      // a Function.
      Add(pattern.empty() ? ScriptName::Label : ScriptName::Function, std::string(code.substr(name, end - name)),
          pattern, n, name);
      continue;
    }
    // Sentences end at 。 and ; (and their full-width forms).
    std::size_t start = 0;
    // Runs up to k == code.size() so the last sentence, or an empty line, is scanned too. In
    // "a=1。b=2", ScanSentence gets bytes [0,3), then [6,9).
    for (std::size_t k = 0; k <= code.size();) {
      std::string_view ch = k < code.size() ? CharAt(code, k) : std::string_view();
      if (k == code.size() || IsOneOf(ch, {"。", ";", "；"})) {
        ScanSentence(n, code, start, k);
        start = k + ch.size();
        if (k == code.size()) break;
      }
      // At the end ch is empty; the max keeps the step positive.
      k += std::max<std::size_t>(ch.size(), 1);
    }
  }
}

// An assignment at the start of a sentence: X=…, Xは…, Xを…繰り返す,
// Xをローカル変数, Xに…得る.
void ScriptIndex::ScanSentence(int line, std::string_view code, std::size_t from, std::size_t to) {
  std::size_t s = SkipBlanks(code, from, to);
  std::size_t end = std::min(NameEnd(code, s), to);
  // A run that starts with a digit is a number, not a name.
  if (end == s || std::isdigit(static_cast<unsigned char>(code[s]))) return;
  std::string_view run = code.substr(s, end - s);
  std::string_view sentence = code.substr(s, to - s);
  std::size_t after = SkipBlanks(code, end, to);
  std::string_view next = after < to ? CharAt(code, after) : std::string_view();
  // Particles are name characters, so "合計は10" is one run, and cut("は") returns "合計". A particle at
  // the start of the run, or no particle at all, gives nothing.
  auto cut = [&](std::string_view particle) -> std::string_view {
    std::size_t k = run.find(particle);
    return k == std::string_view::npos || k == 0 ? std::string_view() : run.substr(0, k);
  };
  std::string_view name;
  // The checks run in this order: "=" first, then "は" (refused when the name holds "の"), then "を"
  // in sentences holding 繰り返す or ローカル変数, then "に" in sentences holding 得る.
  if (next == "=" || next == "＝") {
    name = run;
  } else if (std::string_view v = cut("は"); !v.empty() && v.find("の") == std::string_view::npos) {
    name = v;
  } else if (sentence.find("繰り返す") != std::string_view::npos ||
             sentence.find("ローカル変数") != std::string_view::npos) {
    name = cut("を");
  } else if (sentence.find("得る") != std::string_view::npos) {
    name = cut("に");
  }
  if (!name.empty()) Add(ScriptName::Variable, std::string(name), "", line, s);
}

void ScriptIndex::Add(ScriptName::Kind kind, std::string name, std::string pattern, int line, std::size_t byte) {
  // Find matches any kind, so a variable whose name already belongs to a label, a function or an
  // earlier variable is not added. Labels and functions are added even when they repeat a name.
  if (kind == ScriptName::Variable && Find(name)) return;  // the first assignment is the definition
  const std::string& text = lines_[line];
  ScriptName n{kind, std::move(name), std::move(pattern), {line, Utf16Column(text, byte)}, 0};
  // The name's bytes are copied straight from the line, so byte plus its size is the byte just
  // after it.
  n.endColumn = Utf16Column(text, byte + n.name.size());
  names_.push_back(std::move(n));
}

// The first label or function with the name is returned at once. Failing that comes the first
// variable, and nullptr when the name is unknown.
const ScriptName* ScriptIndex::Find(std::string_view name) const {
  const ScriptName* variable = nullptr;
  for (const ScriptName& n : names_) {
    if (n.name != name) continue;
    if (n.kind != ScriptName::Variable) return &n;
    if (!variable) variable = &n;
  }
  return variable;
}

}  // namespace moruka::lsp
