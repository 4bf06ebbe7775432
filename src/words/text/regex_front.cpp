// The regular-expression front end: reading m//, s///, tr/// expressions,
// the Perl rules for repeated and empty matches, split, substitution and
// transliteration, over Oniguruma (Shift_JIS encoding, Perl syntax).
#include "words/text/regex_front.h"

#include <oniguruma.h>

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>

#include "base/sjis.h"
#include "base/sjis_literal.h"

namespace moruka {

namespace {

// Every search may retry this often at one start position, and this often
// in all; past them it fails instead of running on (catastrophic patterns).
constexpr unsigned long kRetryInMatch = 2000000;
// Searcher adds 64 per subject byte to this base; for example, a 1000-byte subject is allowed
// 20,064,000 retries in all.
constexpr unsigned long kRetryInSearchBase = 20000000;

// All failures here leave as ERegex, which each word turns into a runtime error through
// RegexError.
[[noreturn]] void Fail(const std::string& message) { throw ERegex(message); }

// The function-local static makes onig_initialize run once, with Shift_JIS as the only encoding,
// before the first compile.
void InitOnce() {
  static bool done = [] {
    OnigEncoding encs[] = {ONIG_ENCODING_SJIS};
    onig_initialize(encs, 1);
    return true;
  }();
  (void)done;
}

// Lets the cache own each compiled expression, so dropping an entry frees it with onig_free.
struct RegexFree {
  void operator()(regex_t* r) const { onig_free(r); }
};
using RegexPtr = std::unique_ptr<regex_t, RegexFree>;

// Compiled expressions, the most recent first (a few are kept, as scripts
// tend to use the same expressions in a loop).
regex_t* Compile(const std::string& pattern, OnigOptionType options) {
  InitOnce();
  struct Entry {
    std::string pattern;
    OnigOptionType options;
    RegexPtr reg;
  };
  // The cache is keyed on pattern and options together, because the same pattern with i compiles
  // to a different expression; a hit is moved to the front with splice, so no entry is copied.
  static std::list<Entry> cache;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->pattern == pattern && it->options == options) {
      cache.splice(cache.begin(), cache, it);
      return cache.front().reg.get();
    }
  }
  regex_t* reg = nullptr;
  OnigErrorInfo info;
  const auto* p = reinterpret_cast<const OnigUChar*>(pattern.data());
  // On failure nothing enters the cache, and Oniguruma's error text is embedded in the message.
  int r = onig_new(&reg, p, p + pattern.size(), options, ONIG_ENCODING_SJIS, ONIG_SYNTAX_PERL, &info);
  if (r != ONIG_NORMAL) {
    OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(buf, r, &info);
    Fail(std::string("正規表現の文法に誤りがあります("_sj) + reinterpret_cast<char*>(buf) + ")。"_sj);
  }
  cache.push_front(Entry{pattern, options, RegexPtr(reg)});
  // Holds at most 8 entries; a ninth evicts and frees the one used least recently.
  if (cache.size() > 8) cache.pop_back();
  return reg;
}

// Printable ASCII other than space, DEL, backslash, letters and digits; for example '/', '#' and
// '{' qualify, 'a' and '1' do not.
bool IsDelimiter(unsigned char c) {
  return c > 0x20 && c < 0x7F && c != '\\' &&
         !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

char Closing(char open) {
  switch (open) {
    case '(':
      return ')';
    case '[':
      return ']';
    case '{':
      return '}';
    case '<':
      return '>';
    default:
      return open;
  }
}

// Reads one delimited part after its opening delimiter (i points past it);
// backslash pairs are kept as written; bracket delimiters nest.
std::string ReadPart(std::string_view e, std::size_t& i, char open) {
  char close = Closing(open);
  int depth = 0;
  std::string out;
  while (i < e.size()) {
    // Steps a whole character at a time, so a double-byte character's trail byte is never taken
    // for a delimiter or a backslash.
    std::size_t len = CharLen(e, i);
    char c = e[i];
    // A backslash is copied together with the whole next character, so an escaped delimiter does
    // not end the part; a lone backslash at the end is copied as plain text.
    if (len == 1 && c == '\\' && i + 1 < e.size()) {
      std::size_t l2 = CharLen(e, i + 1);
      out.append(e.substr(i, 1 + l2));
      i += 1 + l2;
      continue;
    }
    // Nesting is counted only for bracket pairs; for example, with '{' the text "a{b}c}" reads as
    // "a{b}c".
    if (len == 1 && open != close && c == open) {
      ++depth;
    } else if (len == 1 && c == close) {
      if (depth == 0) {
        ++i;
        return out;
      }
      --depth;
    }
    out.append(e.substr(i, len));
    i += len;
  }
  Fail("正規表現の区切り文字が閉じていません。"_sj);
}

// The opening delimiter of the second part: the same one, or after a
// bracket pair (s{a}{b}) the next non-blank character.
char SecondOpen(std::string_view e, std::size_t& i, char first) {
  // A self-closing delimiter is shared, as in s/a/b/; after a bracket pair, blanks are skipped and
  // any delimiter opens the second part, so s{a} [b] and s{a}/b/ both work.
  if (Closing(first) == first) return first;
  while (i < e.size() && (e[i] == ' ' || e[i] == '\t' || e[i] == '\r' || e[i] == '\n')) ++i;
  if (i >= e.size() || !IsDelimiter(static_cast<unsigned char>(e[i])))
    Fail("正規表現の区切り文字が閉じていません。"_sj);
  return e[i++];
}

// Each option character must be in the allowed set; repeated options pass.
void CheckOptions(std::string_view opts, std::string_view allowed) {
  for (char c : opts)
    if (allowed.find(c) == std::string_view::npos)
      Fail(std::string("正規表現のオプション「"_sj) + std::string(1, c) + "」は使えません。"_sj);
}

struct Expr {
  std::string pattern;
  std::string replacement;
  std::string options;
};

bool HasOpt(const Expr& e, char c) { return e.options.find(c) != std::string::npos; }

// Only i, x, s and m change compilation; g is read by the callers, and o and k have no effect
// here.
OnigOptionType CompileOptions(const Expr& e) {
  OnigOptionType o = ONIG_OPTION_NONE;
  if (HasOpt(e, 'i')) o |= ONIG_OPTION_IGNORECASE;
  if (HasOpt(e, 'x')) o |= ONIG_OPTION_EXTEND;
  if (HasOpt(e, 's')) o |= ONIG_OPTION_MULTILINE;          // "." matches a line break
  if (HasOpt(e, 'm')) o |= ONIG_OPTION_NEGATE_SINGLELINE;  // ^ and $ at every line
  return o;
}

// m/.../ or the whole text as a pattern.
Expr ReadMatchExpr(std::string_view e) {
  Expr x;
  // Without a leading m and a delimiter the whole text is the pattern, with no options, so "abc"
  // matches abc.
  if (e.size() >= 2 && e[0] == 'm' && IsDelimiter(static_cast<unsigned char>(e[1]))) {
    std::size_t i = 2;
    x.pattern = ReadPart(e, i, e[1]);
    x.options = std::string(e.substr(i));
    CheckOptions(x.options, "imsxgok");
  } else {
    x.pattern = std::string(e);
  }
  return x;
}

// Unlike matching, substitution has no bare form: the s and its delimiter are required.
Expr ReadSubstExpr(std::string_view e) {
  if (e.size() < 2 || e[0] != 's' || !IsDelimiter(static_cast<unsigned char>(e[1])))
    Fail("置換の式は s/パターン/置換文字列/オプション の形で書いてください。"_sj);
  Expr x;
  std::size_t i = 2;
  x.pattern = ReadPart(e, i, e[1]);
  char open = SecondOpen(e, i, e[1]);
  x.replacement = ReadPart(e, i, open);
  x.options = std::string(e.substr(i));
  CheckOptions(x.options, "imsxgok");
  return x;
}

Expr ReadTransExpr(std::string_view e) {
  std::size_t i;
  // i points at the delimiter: index 2 after "tr" and index 1 after "y".
  if (e.size() >= 3 && e[0] == 't' && e[1] == 'r' && IsDelimiter(static_cast<unsigned char>(e[2])))
    i = 2;
  else if (e.size() >= 2 && e[0] == 'y' && IsDelimiter(static_cast<unsigned char>(e[1])))
    i = 1;
  else
    Fail("入換の式は tr/文字の並び/文字の並び/オプション の形で書いてください。"_sj);
  char d = e[i++];
  Expr x;
  x.pattern = ReadPart(e, i, d);
  char open = SecondOpen(e, i, d);
  x.replacement = ReadPart(e, i, open);
  x.options = std::string(e.substr(i));
  CheckOptions(x.options, "cdsrk");
  return x;
}

// One search over a subject with the retry limits.
class Searcher {
 public:
  // Allocates a region and match parameters that the destructor frees, so copying is deleted to
  // keep them from being freed twice.
  Searcher(regex_t* reg, std::string_view s)
      : reg_(reg), s_(s), region_(onig_region_new()), mp_(onig_new_match_param()) {
    onig_initialize_match_param(mp_);
    onig_set_retry_limit_in_match_of_match_param(mp_, kRetryInMatch);
    onig_set_retry_limit_in_search_of_match_param(mp_, kRetryInSearchBase + 64 * s.size());
  }
  ~Searcher() {
    onig_region_free(region_, 1);
    onig_free_match_param(mp_);
  }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // The leftmost match at or after pos.
  bool Search(std::size_t pos) {
    // The whole subject is passed as the string, with only the search range starting at pos, so ^
    // and lookbehind still see the text before pos.
    int r = onig_search_with_param(reg_, Begin(), End(), Begin() + pos, End(), region_, ONIG_OPTION_NONE, mp_);
    return Check(r);
  }
  // A non-empty match starting exactly at pos.
  bool MatchNotEmptyAt(std::size_t pos) {
    // Anchored at pos; ONIG_OPTION_FIND_NOT_EMPTY rejects an empty match there.
    int r = onig_match_with_param(reg_, Begin(), End(), Begin() + pos, region_, ONIG_OPTION_FIND_NOT_EMPTY, mp_);
    return Check(r);
  }
  std::size_t Start(int g = 0) const { return static_cast<std::size_t>(region_->beg[g]); }
  std::size_t Finish(int g = 0) const { return static_cast<std::size_t>(region_->end[g]); }
  // A group that exists but did not take part has a negative beginning, so Group gives empty text
  // for it, and likewise for a number past the group count.
  bool Has(int g) const { return g < region_->num_regs && region_->beg[g] >= 0; }
  std::string Group(int g) const {
    return Has(g) ? std::string(s_.substr(Start(g), Finish(g) - Start(g))) : std::string();
  }
  // Taken from the compiled pattern, so it does not depend on whether a search matched.
  int Groups() const { return onig_number_of_captures(reg_); }

  // Perl's rule for repeated matches: an empty match may not fall where the
  // previous empty match was; then a non-empty match there is tried, else
  // the search goes on one character later.
  bool Next(std::size_t& pos, std::size_t& emptyAt) {
    if (pos > s_.size() || !Search(pos)) return false;
    const std::size_t at = Start();
    // Example: "a*" on "ab" matches "a" at 0, then "" at 1 (emptyAt was reset after the non-empty
    // match), then "" at 2; the repeat at 2 finds no non-empty match and stepping past the end
    // ends the loop.
    if (Finish() == at && at == emptyAt && !MatchNotEmptyAt(at)) {
      // At the end of the subject the step is 1, so after exceeds the size and the search stops; a
      // double-byte character is stepped over whole.
      std::size_t after = at + (at < s_.size() ? CharLen(s_, at) : 1);
      if (after > s_.size() || !Search(after)) return false;
    }
    emptyAt = Start() == Finish() ? Start() : std::string::npos;
    pos = Finish();
    return true;
  }

 private:
  const OnigUChar* Begin() const { return reinterpret_cast<const OnigUChar*>(s_.data()); }
  const OnigUChar* End() const { return Begin() + s_.size(); }
  // A non-negative result is a match; a mismatch is false; a passed retry limit gets its own
  // message, and any other code gets Oniguruma's text.
  bool Check(int r) {
    if (r >= 0) return true;
    if (r == ONIG_MISMATCH) return false;
    if (r == ONIGERR_RETRY_LIMIT_IN_MATCH_OVER || r == ONIGERR_RETRY_LIMIT_IN_SEARCH_OVER)
      Fail("正規表現の照合が複雑すぎるため、途中でやめました。式を見直してください。"_sj);
    OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(buf, r);
    Fail(std::string("正規表現の照合に失敗しました("_sj) + reinterpret_cast<char*>(buf) + ")。"_sj);
  }

  regex_t* reg_;
  std::string_view s_;
  OnigRegion* region_;
  OnigMatchParam* mp_;
};

// ---- replacement texts ----

struct RepPiece {
  // Text is literal, Group is a numbered group (0 being the whole match), and Pre and Post are the
  // subject before and after the match.
  enum Kind { Text, Group, Pre, Post } kind = Text;
  int group = 0;
  std::string text;
};

std::vector<RepPiece> ReadReplacement(std::string_view r) {
  std::vector<RepPiece> out;
  // Adjacent literal text is merged into one Text piece.
  auto text = [&](std::string_view t) {
    if (out.empty() || out.back().kind != RepPiece::Text) out.push_back(RepPiece{});
    out.back().text.append(t);
  };
  auto group = [&](RepPiece::Kind k, int n) {
    RepPiece p;
    p.kind = k;
    p.group = n;
    out.push_back(std::move(p));
  };
  for (std::size_t i = 0; i < r.size();) {
    std::size_t len = CharLen(r, i);
    char c = r[i];
    if (len == 1 && c == '\\' && i + 1 < r.size()) {
      std::size_t l2 = CharLen(r, i + 1);
      char n = r[i + 1];
      i += 1 + l2;
      // An escaped double-byte character is kept without its backslash, \1 to \9 become groups,
      // and other escaped characters stand for themselves, so "\$" gives "$".
      if (l2 == 2)
        text(r.substr(i - 2, 2));
      else if (n == 'n')
        text("\n");
      else if (n == 'r')
        text("\r");
      else if (n == 't')
        text("\t");
      else if (n == 'f')
        text("\f");
      else if (n == 'e')
        text("\x1B");
      else if (n == 'a')
        text("\a");
      else if (n >= '1' && n <= '9')
        group(RepPiece::Group, n - '0');
      else
        text(std::string_view(&r[i - 1], 1));
      continue;
    }
    if (len == 1 && c == '$' && i + 1 < r.size()) {
      char n = r[i + 1];
      if (n == '&') {
        group(RepPiece::Group, 0);
        i += 2;
        continue;
      }
      if (n == '`' || n == '\'') {
        group(n == '`' ? RepPiece::Pre : RepPiece::Post, 0);
        i += 2;
        continue;
      }
      if (n >= '0' && n <= '9') {
        std::size_t j = i + 1;
        int g = 0;
        while (j < r.size() && r[j] >= '0' && r[j] <= '9' && g < 100000) g = g * 10 + (r[j++] - '0');
        group(RepPiece::Group, g);
        i = j;
        continue;
      }
      if (n == '{') {
        std::size_t j = i + 2;
        int g = 0;
        while (j < r.size() && r[j] >= '0' && r[j] <= '9' && g < 100000) g = g * 10 + (r[j++] - '0');
        // Needs at least one digit and a closing brace, so "${}" or "${1" fall through and their
        // "$" is copied as text.
        if (j < r.size() && r[j] == '}' && j > i + 2) {
          group(RepPiece::Group, g);
          i = j + 1;
          continue;
        }
      }
    }
    // A '$' in no recognised form, including a trailing one, is copied as it is.
    text(r.substr(i, len));
    i += len;
  }
  return out;
}

// ---- transliteration lists ----

unsigned CodeAt(std::string_view s, std::size_t i, std::size_t len) {
  // Two-byte characters take their code from DoubleCode; single bytes take their byte value.
  return len == 2 ? DoubleCode(s, i) : static_cast<unsigned char>(s[i]);
}

void PutCode(std::string& out, unsigned code) {
  // Codes above 0xFF are written as two bytes, high byte first.
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// A double-byte code counts only with a lead byte accepted by IsLeadByte and a trail byte from
// 0x40 to 0xFC other than 0x7F.
bool ValidDouble(unsigned code) {
  unsigned lead = code >> 8, trail = code & 0xFF;
  return IsLeadByte(static_cast<unsigned char>(lead)) && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// A tr list: characters and ranges "a-z" (character codes in order;
// double-byte ranges skip the codes that are no characters).
std::vector<unsigned> ReadTrList(std::string_view t) {
  std::vector<unsigned> items;
  std::vector<bool> escaped;
  for (std::size_t i = 0; i < t.size();) {
    std::size_t len = CharLen(t, i);
    // Only \n, \r and \t are translated; any other escaped character is taken as itself, and its
    // escaped flag keeps "\-" from forming a range.
    if (len == 1 && t[i] == '\\' && i + 1 < t.size()) {
      std::size_t l2 = CharLen(t, i + 1);
      char n = t[i + 1];
      unsigned code = l2 == 2    ? DoubleCode(t, i + 1)
                      : n == 'n' ? '\n'
                      : n == 'r' ? '\r'
                      : n == 't' ? '\t'
                                 : static_cast<unsigned char>(n);
      items.push_back(code);
      escaped.push_back(true);
      i += 1 + l2;
      continue;
    }
    items.push_back(CodeAt(t, i, len));
    escaped.push_back(false);
    i += len;
  }
  std::vector<unsigned> out;
  for (std::size_t k = 0; k < items.size(); ++k) {
    // A range needs an unescaped '-' between two items, so a leading or trailing '-' is literal;
    // "a\-z" gives a, -, z and "a-c" gives a, b, c.
    if (k + 2 < items.size() && items[k + 1] == '-' && !escaped[k + 1]) {
      unsigned lo = items[k], hi = items[k + 2];
      if (lo > hi) Fail("入換の範囲の指定に誤りがあります。"_sj);
      // Caps the span at 0x10000 codes, which bounds the loop below.
      if (hi - lo > 0x10000) Fail("入換の範囲の指定に誤りがあります。"_sj);
      for (unsigned c = lo; c <= hi; ++c)
        if (c <= 0xFF || ValidDouble(c)) out.push_back(c);
      k += 2;
    } else {
      out.push_back(items[k]);
    }
  }
  return out;
}

}  // namespace

RegexMatch RegexMatchText(std::string_view expr, std::string_view subject) {
  Expr x = ReadMatchExpr(expr);
  Searcher s(Compile(x.pattern, CompileOptions(x)), subject);
  RegexMatch m;
  m.groups = s.Groups();
  std::size_t pos = 0, emptyAt = std::string::npos;
  bool global = HasOpt(x, 'g');
  while (s.Next(pos, emptyAt)) {
    m.matched = true;
    // For each match, the whole match and then every group; a group that did not take part adds
    // "", so /(a)(b)?/g on "aa" gives "a","a","","a","a","".
    for (int g = 0; g <= m.groups; ++g) m.texts.push_back(s.Group(g));
    if (!global) break;
  }
  return m;
}

std::vector<std::string> RegexSplit(std::string_view expr, std::string_view subject, std::size_t limit) {
  Expr x = ReadMatchExpr(expr);
  Searcher s(Compile(x.pattern, CompileOptions(x)), subject);
  std::vector<std::string> pieces;
  // An empty subject gives no pieces; any other subject gives at least one.
  if (subject.empty()) return pieces;
  // A match never ends a piece where the piece begins with an empty match.
  std::size_t fieldStart = 0, pos = 0;
  // Stops at limit-1 pieces so that the final piece makes at most limit; a limit of 0 or 1 returns
  // the subject whole.
  while (pieces.size() + 1 < limit && pos <= subject.size() && s.Search(pos)) {
    const std::size_t at = s.Start();
    // For example, an empty pattern on "ab" gives "a", "b" and a trailing "": each empty match at
    // a piece's start is moved one character on.
    if (s.Finish() == at && at == fieldStart && !s.MatchNotEmptyAt(at)) {
      if (at >= subject.size()) break;
      pos = at + CharLen(subject, at);
      if (!s.Search(pos)) break;
    }
    pieces.emplace_back(subject.substr(fieldStart, s.Start() - fieldStart));
    fieldStart = pos = s.Finish();
  }
  pieces.emplace_back(subject.substr(fieldStart));
  return pieces;
}

std::size_t RegexSubstitute(std::string_view expr, std::string_view subject, std::string& out, int& groups) {
  Expr x = ReadSubstExpr(expr);
  std::vector<RepPiece> rep = ReadReplacement(x.replacement);
  Searcher s(Compile(x.pattern, CompileOptions(x)), subject);
  groups = s.Groups();
  out.clear();
  std::size_t pos = 0, emptyAt = std::string::npos, copied = 0, count = 0;
  bool global = HasOpt(x, 'g');
  while (s.Next(pos, emptyAt)) {
    // Copies the unchanged text between the previous match's end and this match's start.
    out.append(subject.substr(copied, s.Start() - copied));
    for (const RepPiece& p : rep) {
      switch (p.kind) {
        case RepPiece::Text:
          out += p.text;
          break;
        case RepPiece::Group:
          out += s.Group(p.group);
          break;
        case RepPiece::Pre:
          // $` and $' are taken from the whole subject, not from the previous match's end.
          out.append(subject.substr(0, s.Start()));
          break;
        case RepPiece::Post:
          out.append(subject.substr(s.Finish()));
          break;
      }
    }
    copied = s.Finish();
    ++count;
    if (!global) break;
  }
  // Appends the tail after the last match; with no match this is the whole subject, so out equals
  // it.
  out.append(subject.substr(copied));
  return count;
}

std::string RegexTranslate(std::string_view expr, std::string_view subject) {
  Expr x = ReadTransExpr(expr);
  std::vector<unsigned> from = ReadTrList(x.pattern), to = ReadTrList(x.replacement);
  const bool complement = HasOpt(x, 'c'), del = HasOpt(x, 'd'), squeeze = HasOpt(x, 's');
  // An empty replacement list without d maps each character to itself, which still lets s squeeze
  // runs; with c it stays empty and selected codes are kept unchanged.
  if (to.empty() && !del) to = complement ? std::vector<unsigned>() : from;
  std::unordered_map<unsigned, std::size_t> index;
  // emplace keeps the first position of a repeated code, so tr/aa/xy/ maps 'a' to 'x'.
  for (std::size_t k = 0; k < from.size(); ++k) index.emplace(from[k], k);
  std::vector<unsigned> sortedFrom(from);
  std::sort(sortedFrom.begin(), sortedFrom.end());
  sortedFrom.erase(std::unique(sortedFrom.begin(), sortedFrom.end()), sortedFrom.end());
  std::string out;
  out.reserve(subject.size());
  bool lastTranslated = false;
  unsigned last = 0;
  for (std::size_t i = 0; i < subject.size();) {
    std::size_t len = CharLen(subject, i);
    unsigned code = CodeAt(subject, i, len);
    i += len;
    auto it = index.find(code);
    bool selected = complement ? it == index.end() : it != index.end();
    if (!selected) {
      PutCode(out, code);
      lastTranslated = false;
      continue;
    }
    unsigned mapped;
    if (complement) {
      // The complement lists every other code in ascending order: a code's
      // place there picks its replacement; past the list, d deletes it.
      std::size_t k = code - static_cast<std::size_t>(std::lower_bound(sortedFrom.begin(), sortedFrom.end(), code) -
                                                      sortedFrom.begin());
      if (k < to.size())
        mapped = to[k];
      else if (del)
        continue;
      else
        mapped = to.empty() ? code : to.back();
    } else {
      std::size_t k = it->second;
      if (k < to.size())
        mapped = to[k];
      else if (del)
        continue;
      else
        mapped = to.back();
    }
    // Only consecutive translated characters with the same result collapse, and an unselected
    // character in between breaks the run; tr/a-z//s on "aabb" gives "ab".
    if (squeeze && lastTranslated && mapped == last) continue;
    PutCode(out, mapped);
    lastTranslated = true;
    last = mapped;
  }
  return out;
}

}  // namespace moruka
