// Text words: lengths and positions, search and replace, cutting pieces off
// variables, splitting and paragraphs, line wrapping, trimming, formats,
// width and kana conversion, character codes, BASE64, mail headers and
// mailbox messages, HTML tags and raw byte access.
//
// Texts are CP932. Every search walks characters: a match starts and ends on
// a character boundary, so the second byte of a double-byte character (which
// may be 0x5C "\") never matches. Only the words defined on bytes (バイト数,
// MIDB, 確保, 右寄せ and the binary words) count bytes.
#include <cmath>
#include <cstring>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "base/text_kana.h"
#include "core/csv.h"
#include "core/dictionary.h"
#include "core/faults.h"
#include "core/word_api.h"
#include "words/text/text_codes.h"
#include "words/text/text_format.h"
#include "words/text/text_search.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Raises the shared argument error naming the calling word; being [[noreturn]], it serves as a
// guard that ends the word.
[[noreturn]] void ArgError(Interp& in, const THashNode& w) {
  RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)});
}

// A size taken from a script: negative counts as 0; past the cap the word
// fails as out of memory instead of trying.
std::size_t CheckedSize(long double n) {
  // The negated test also sends NaN to 0, since every comparison with NaN is false.
  if (!(n > 0)) return 0;
  // The cap is checked before the cast, so the conversion never sees a value larger than
  // kMaxTextAlloc.
  if (n > static_cast<long double>(kMaxTextAlloc)) RaisePlain("メモリが足りません"_sj);
  return static_cast<std::size_t>(n);
}

// The "integer" reading of an argument: leading blanks, an optional sign,
// then decimal digits or hexadecimal digits after "$" or "0x"; any other
// text reads as `def`. Saturates at the 32-bit range.
int ReadInteger(std::string_view t, int def) {
  // Example: "  -$10" skips two blanks, takes the sign, sees "$" and reads hex 16, giving -16;
  // "0x" works the same way as "$".
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Nothing left after the blanks, sign or prefix ("", "-", "$") gives def.
  if (i >= t.size()) return def;
  long long v = 0;
  for (; i < t.size(); ++i) {
    int d = HexDigitValue(t[i]);
    // A single character outside the base makes the whole reading def, so "12a" in decimal gives
    // def, while "$12a" gives 298.
    if (d < 0 || d >= base) return def;
    v = v * base + d;
    // Once past 32 bits, v is pinned just above 0xFFFFFFFF, so further digits cannot overflow long
    // long and the value always saturates below.
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL + 1;
  }
  if (neg) v = -v;
  // Only unsigned hex from 0x80000000 to 0xFFFFFFFF wraps negative; decimal "4294967295" saturates
  // to 0x7FFFFFFF instead, and "-$FFFFFFFF" saturates to the minimum.
  if (base == 16 && !neg && v <= 0xFFFFFFFFLL && v > 0x7FFFFFFFLL) v -= 0x100000000LL;  // "$FFFFFFFF" is -1
  if (v > 0x7FFFFFFFLL) return 0x7FFFFFFF;
  if (v < -0x80000000LL) return -0x7FFFFFFF - 1;
  return static_cast<int>(v);
}

// The "number" reading of a count: truncated, range-checked to 32 bits.
int NumberInt(const std::string& t) { return ToInt32(std::trunc(TextToNumber(t))); }

// Steps through the text by CharLen, so a double-byte character counts once; this is the count
// that 文字数 reports and that the right-hand words subtract from.
std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) ++n;
  return n;
}

// Byte offset of character number k (from 0); the size when the text is shorter.
std::size_t CharOffset(std::string_view s, std::size_t k) {
  // Example: in "aあb", k = 2 steps over a (1 byte) and あ (2 bytes), giving 3; k = 0 gives 0.
  std::size_t i = 0;
  while (k > 0 && i < s.size()) {
    i += CharLen(s, i);
    --k;
  }
  return i;
}

THashNode* SystemVariable(Interp& in, const char* name) { return FindWord(in, name); }

// The default applies only when no such word exists; a word that exists with an empty value yields
// empty text, not def.
std::string SystemValue(Interp& in, const char* name, const char* def) {
  THashNode* v = SystemVariable(in, name);
  return v ? v->Value : std::string(def);
}

// ---- the source of the cutting words ----

// The first argument of a cutting word: a variable named by its source text,
// or else its value. The rest is written back only into a named variable
// that is not それ.
struct CutSource {
  // The variable that was found, or null when the source text was evaluated instead.
  THashNode* var = nullptr;
  // A copy of the text to cut; the pieces are taken from it, and WriteBack alone changes the
  // variable.
  std::string value;
  // True only when var is set, is not それ and, under refuseQuoted, the source text does not start
  // with a quote or backquote.
  bool writeBack = false;
};

CutSource ReadCutSource(Interp& in, const std::string& raw, bool refuseQuoted) {
  CutSource src;
  // An empty source skips the lookup and is evaluated as a term.
  THashNode* v = raw.empty() ? nullptr : FindWord(in, raw);
  if (v && v->Kind == kVariable) {
    src.var = v;
    src.value = v->Value;
    // With refuseQuoted, a quoted name that still resolves to a variable gives its value but is
    // never written back.
    src.writeBack = v != (&Sore(in)) && !(refuseQuoted && (raw[0] == '"' || raw[0] == '`'));
  } else {
    src.value = EvaluateTerm(in, raw);
  }
  return src;
}

void WriteBack(CutSource& src, std::string rest) {
  // Without writeBack the rest is dropped, so cutting from literal text or それ changes nothing but
  // the result.
  if (src.writeBack) src.var->Value = std::move(rest);
}

// ---- lengths, positions and pieces ----

void Length(Interp& in, THashNode& w) { SetResultNumber(in, static_cast<Num>(CountChars(Args(in, w).Text(0)))); }

// Counts bytes, so each double-byte character counts 2.
void ByteLength(Interp& in, THashNode& w) { SetResultNumber(in, static_cast<Num>(Args(in, w).Text(0).size())); }

void LineCount(Interp& in, THashNode& w) {
  // The argument names a variable; its value is not the text counted.
  std::string raw = Args(in, w).Raw(0);
  std::string name = Unquote(raw, true);
  THashNode* v = FindWord(in, name);
  if (!v) RaiseError("変数\"%s\"が見つかりません。"_sj, {name});
  // A dictionary is counted on its text form.
  std::string text = v->Kind == kDictionary && v->Dict ? v->Dict->AsText() : v->Value;
  std::size_t lines = 0;
  bool open = false;  // a line has begun and not yet ended
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      ++lines;
      open = false;
      // CR LF is one break, and a lone CR or LF is one each. Examples: "a\r\nb" gives 2, "a\r\n"
      // gives 1, "\r\n\r\n" gives 2, "" gives 0.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    } else {
      open = true;
      i += CharLen(text, i);
    }
  }
  // A last line without a break still counts.
  if (open) ++lines;
  SetResult(in, IntText(static_cast<long long>(lines)), kTagNumber);
}

void CharPosition(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string needle = a.Text(1);
  std::string text = a.Text(0);
  // The byte offset of the first match becomes a 1-based character position. Example: needle "b"
  // in "aあb" is at byte 3, and "aあ" has 2 characters, so the result is 3; no match gives 0.
  std::size_t at = FindText(text, needle, 0);
  SetResultNumber(in,
                  at == std::string::npos ? 0 : static_cast<Num>(CountChars(std::string_view(text).substr(0, at)) + 1));
}

void Occurrences(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string needle = a.Text(1);
  std::string text = a.Text(0);
  long long n = 0;
  // Each search resumes after the previous match, so matches never overlap: "aa" occurs once in
  // "aaa".
  for (std::size_t at = FindText(text, needle, 0); at != std::string::npos;
       at = FindText(text, needle, at + needle.size()))
    ++n;
  SetResultNumber(in, static_cast<Num>(n));
}

void TextEqual(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string second = a.Text(1);
  std::string first = a.Text(0);
  // Exact byte comparison; the result is 1 or 0.
  SetResultNumber(in, first == second ? 1 : 0);
}

void Left(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string count = a.Text(1);
  std::string s = a.Text(0);
  // The count is read as a number, while MID reads its arguments as integers with ReadInteger.
  int n = NumberInt(count);
  // A count past the text length returns the whole text, because CharOffset stops at its size.
  SetResultText(in, n <= 0 ? std::string() : s.substr(0, CharOffset(s, static_cast<std::size_t>(n))));
}

void Right(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string count = a.Text(1);
  std::string s = a.Text(0);
  int n = NumberInt(count);
  if (n <= 0) {
    SetResultText(in, std::string());
    return;
  }
  std::size_t total = CountChars(s);
  // Example: "abcde" with n = 2 has total 5, so 3 characters are skipped and "de" results; n ≥
  // total gives the whole text.
  std::size_t skip = total > static_cast<std::size_t>(n) ? total - static_cast<std::size_t>(n) : 0;
  SetResultText(in, s.substr(CharOffset(s, skip)));
}

void Mid(Interp& in, THashNode& w) {
  Args a(in, w);
  long long count = ReadInteger(a.Text(2), 0);
  long long start = ReadInteger(a.Text(1), 0);
  std::string s = a.Text(0);
  // Both values are held in long long, so start + count cannot overflow int. Example: start -1,
  // count 4 gives first 1 and last 3, which is characters 1 and 2.
  long long first = std::max(start, 1LL), last = start + count;  // characters [first, last)
  if (last <= first) {
    SetResultText(in, std::string());
    return;
  }
  std::size_t b = CharOffset(s, static_cast<std::size_t>(first - 1));
  // The end is counted from b, so last - first characters are taken after the start. Example:
  // "abcdef", start 2, count 3 gives "bcd".
  std::size_t e = CharOffset(std::string_view(s).substr(b), static_cast<std::size_t>(last - first)) + b;
  SetResultText(in, s.substr(b, e - b));
}

void MidBytes(Interp& in, THashNode& w) {
  Args a(in, w);
  long long count = ReadInteger(a.Text(2), 0);
  // A start below 1 reads as 1.
  long long start = std::max(ReadInteger(a.Text(1), 0), 1);
  std::string s = a.Text(0);
  // Counts bytes, so the piece may begin or end inside a double-byte character; substr clips a
  // count that runs past the end.
  if (count <= 0 || static_cast<std::size_t>(start) > s.size()) {
    SetResultText(in, std::string());
    return;
  }
  SetResultText(in, s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

void Refrain(Interp& in, THashNode& w) {
  Args a(in, w);
  int n = ReadInteger(a.Text(1), 0);
  std::string s = a.Text(0);
  std::string out;
  if (n > 0 && !s.empty()) {
    // Called only to raise: the product is formed in long double, so the size check cannot
    // overflow before the reserve.
    CheckedSize(static_cast<long double>(s.size()) * n);
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
  }
  SetResultText(in, std::move(out));
}

void Reserve(Interp& in, THashNode& w) {
  Args a(in, w);
  Num size = std::trunc(a.Number(1));
  // The variable is created when missing. Resizing keeps the leading bytes and pads with NUL bytes
  // or cuts the tail; a size of 0 or less empties it. No result is set.
  std::string name = Unquote(a.Raw(0), true);
  std::size_t n = CheckedSize(size);
  FindOrCreateVariable(in, name, "s").Value.resize(n, '\0');
}

// ---- replacing and cutting ----

void Replace(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string to = a.Text(2);
  std::string from = a.Text(1);
  std::string s = a.Text(0);
  SetResultText(in, ReplaceAll(s, from, to));
}

void ReplaceNth(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string to = a.Text(3);
  std::string from = a.Text(2);
  std::string count = a.Text(1);
  std::string s = a.Text(0);
  int n = NumberInt(count);
  std::size_t at = std::string::npos;
  // Only the nth non-overlapping match is replaced; n < 1, an empty from or too few matches leave
  // the text unchanged. Example: "a-b-c", n 2, "-" to "+" gives "a-b+c".
  if (n >= 1 && !from.empty()) {
    at = FindText(s, from, 0);
    for (int k = 1; k < n && at != std::string::npos; ++k) at = FindText(s, from, at + from.size());
  }
  if (at != std::string::npos) s.replace(at, from.size(), to);
  SetResultText(in, std::move(s));
}

void CutLeft(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string count = a.Text(1);
  CutSource src = ReadCutSource(in, a.Raw(0), true);
  int n = NumberInt(count);
  // An empty result leaves the variable as it was.
  if (n < 1 || src.value.empty()) {
    SetResultText(in, std::string());
    return;
  }
  // Example: a variable holding "abcde" with n 2 returns "ab" and keeps "cde".
  std::size_t at = CharOffset(src.value, static_cast<std::size_t>(n));
  std::string piece = src.value.substr(0, at);
  WriteBack(src, src.value.substr(at));
  SetResultText(in, std::move(piece));
}

void CutRight(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string count = a.Text(1);
  CutSource src = ReadCutSource(in, a.Raw(0), true);
  int n = NumberInt(count);
  if (n < 1 || src.value.empty()) {
    SetResultText(in, std::string());
    return;
  }
  std::size_t total = CountChars(src.value);
  // Example: "abcde" with n 2 returns "de" and keeps "abc"; n past the length takes everything and
  // leaves the variable empty.
  std::size_t at = CharOffset(src.value, total > static_cast<std::size_t>(n) ? total - static_cast<std::size_t>(n) : 0);
  std::string piece = src.value.substr(at);
  WriteBack(src, src.value.substr(0, at));
  SetResultText(in, std::move(piece));
}

void CutTo(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string delim = a.Text(1);
  CutSource src = ReadCutSource(in, a.Raw(0), false);
  // Only a non-variable source that evaluates to empty text is refused.
  if (!src.var && src.value.empty()) ArgError(in, w);
  // An empty delimiter returns empty text and leaves the variable untouched.
  if (delim.empty()) {
    SetResultText(in, std::string());
    return;
  }
  std::size_t at = FindText(src.value, delim, 0);
  std::string piece, rest;
  // With no delimiter the whole text is the piece and the variable is emptied. Example: "k=v" cut
  // at "=" returns "k" and keeps "v".
  if (at == std::string::npos) {
    piece = std::move(src.value);
  } else {
    piece = src.value.substr(0, at);
    rest = src.value.substr(at + delim.size());
  }
  WriteBack(src, std::move(rest));
  SetResultText(in, std::move(piece));
}

void CutToEscaped(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string escape = a.Text(2);
  std::string delim = a.Text(1);
  CutSource src = ReadCutSource(in, a.Raw(0), false);
  // The escape must be exactly one byte, so a double-byte escape character raises this error.
  if (escape.size() != 1)
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)}) +
               "判別文字は \\などの半角１文字で指定。"_sj);
  if (!src.var && src.value.empty()) ArgError(in, w);
  if (delim.empty()) {
    SetResultText(in, std::string());
    return;
  }
  const std::string& s = src.value;
  const char esc = escape[0];
  std::size_t at = std::string::npos;
  // The next delimiter counts unless it begins inside an escaped pair; the
  // escape character and the character after it stay with the piece.
  for (std::size_t i = 0;;) {
    // The scan from i walks escape pairs up to the candidate. If it overshoots, the candidate's
    // first byte was consumed as an escaped character, so the search resumes at k. Example: in
    // a\,b,c the first "," at byte 2 is passed, and the one at 4 gives piece a\,b and rest "c".
    std::size_t cand = FindText(s, delim, i);
    std::size_t limit = cand == std::string::npos ? s.size() : cand;
    std::size_t k = i;
    while (k < limit) {
      // Only a single-byte character is taken as the escape; an escape at the very end consumes
      // nothing more.
      if (CharLen(s, k) == 1 && s[k] == esc) {
        k += 1;
        if (k < s.size()) k += CharLen(s, k);
      } else {
        k += CharLen(s, k);
      }
    }
    if (cand == std::string::npos) break;
    if (k > cand) {
      i = k;
      continue;
    }
    at = cand;
    break;
  }
  std::string piece, rest;
  if (at == std::string::npos) {
    piece = s;
  } else {
    piece = s.substr(0, at);
    rest = s.substr(at + delim.size());
  }
  WriteBack(src, std::move(rest));
  SetResultText(in, std::move(piece));
}

void CutRange(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string endText = a.Text(2);
  std::string startText = a.Text(1);
  CutSource src = ReadCutSource(in, a.Raw(0), false);
  // The source has to be a variable even though the cut piece is still returned as the result.
  if (!src.var)
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)}) +
               "１番目の引数は、変数である必要があります。"_sj);
  const std::string& s = src.value;
  std::size_t b = FindText(s, startText, 0);
  // With no start text, the result is empty and the variable is unchanged.
  if (b == std::string::npos) {
    SetResultText(in, std::string());
    return;
  }
  // The end is searched from the start of the start text, not after it. Example: "x<b>y</b>z" with
  // "<b>" and "</b>" returns "<b>y</b>" and keeps "xz"; a missing end cuts to the text's end.
  std::size_t e = FindText(s, endText, b);
  e = e == std::string::npos ? s.size() : e + endText.size();
  std::string piece = s.substr(b, e - b);
  WriteBack(src, s.substr(0, b) + s.substr(e));
  SetResultText(in, std::move(piece));
}

void DropRight(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string count = a.Text(1);
  std::string s = a.Text(0);
  int n = NumberInt(count);
  if (n > 0) {
    std::size_t total = CountChars(s);
    // Example: dropping 2 from "abcde" keeps "abc"; n at or past the length empties the text.
    s.resize(CharOffset(s, total > static_cast<std::size_t>(n) ? total - static_cast<std::size_t>(n) : 0));
  }
  SetResultText(in, std::move(s));
}

void DropLeft(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string count = a.Text(1);
  std::string s = a.Text(0);
  int n = NumberInt(count);
  // Erases the bytes of the first n characters; a count past the end empties the text.
  if (n > 0) s.erase(0, CharOffset(s, static_cast<std::size_t>(n)));
  SetResultText(in, std::move(s));
}

bool IsBlankChar(std::string_view s, std::size_t i, std::size_t len) {
  // A double-byte character is blank only when it is the CP932 full-width space 0x8140.
  if (len == 2) return DoubleCode(s, i) == 0x8140;
  char c = s[i];
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string TrimBlanks(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  std::size_t i = 0;
  while (i < s.size() && IsBlankChar(s, i, CharLen(s, i))) i += CharLen(s, i);
  std::size_t end = i;
  for (std::size_t k = i; k < s.size();) {
    std::size_t len = CharLen(s, k);
    if (!IsBlankChar(s, k, len)) end = k + len;
    k += len;
  }
  return std::string(s.substr(i, end - i));
}

void TrimWord(Interp& in, THashNode& w) { SetResult(in, TrimBlanks(Args(in, w).Text(0)), kTagText); }

// Drops each run of hiragana that follows a copied non-hiragana double-byte
// character; single bytes are copied and leave that memory as it is.
std::string DropOkurigana(std::string_view s) {
  std::string out;
  bool afterKanji = false;
  // Example: "送り仮名" copies 送, drops り, then copies 仮 and 名, giving "送仮名"; hiragana at the start or
  // after single bytes alone is kept.
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    if (len == 2 && IsHiraganaAt(s, i)) {
      if (afterKanji) {
        while (i < s.size() && CharLen(s, i) == 2 && IsHiraganaAt(s, i)) i += 2;
        afterKanji = false;
        continue;
      }
      out.append(s.substr(i, 2));
    } else {
      out.append(s.substr(i, len));
      if (len == 2) afterKanji = true;
    }
    i += len;
  }
  return out.empty() ? std::string(s) : out;
}

void Okurigana(Interp& in, THashNode& w) { SetResultText(in, DropOkurigana(Args(in, w).Text(0))); }

// ---- splitting and paragraphs ----

void AppendArrayItem(std::string& out, std::string_view item) {
  // Quoted items double inner quotes, as in CSV: a"b becomes "a""b". Every item ends with CR LF,
  // so the array holds one item per line.
  if (TCsvDb::NeedsQuotes(item)) {
    out += '"';
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  } else {
    out.append(item);
  }
  out.append(kCrLf);
}

void Split(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string delim = a.Text(1);
  std::string s = a.Text(0);
  std::string out;
  std::size_t start = 0;
  // An empty delimiter yields the whole text as a single item.
  if (!delim.empty()) {
    for (std::size_t at = FindText(s, delim, 0); at != std::string::npos; at = FindText(s, delim, start)) {
      AppendArrayItem(out, std::string_view(s).substr(start, at - start));
      start = at + delim.size();
    }
  }
  // Empty items between delimiters are kept ("a,,b" gives a, empty, b), but an empty tail is not:
  // "a,b," gives two items and "" gives none.
  if (start < s.size()) AppendArrayItem(out, std::string_view(s).substr(start));
  SetResultText(in, std::move(out));
}

void Paragraph(Interp& in, THashNode& w) {
  Args a(in, w);
  // The paragraph number is 1-based; zero, negative or unreadable input gives empty text.
  int n = ReadInteger(a.Text(1), -1);
  std::string s = a.Text(0);
  std::string found;
  if (n > 0) {
    int k = 0;
    std::size_t start = 0, i = 0;
    while (i < s.size() && k < n) {
      // Only CR marks a break here; a lone LF is plain text.
      if (s[i] != '\r') {
        i += CharLen(s, i);
        continue;
      }
      ++i;
      if (i < s.size() && s[i] == '\n') ++i;
      // A break ends a paragraph only when another CR or the end of the text follows. The blank
      // lines after it stay in that paragraph: "A\r\n\r\nB" gives "A\r\n\r\n" for 1 and "B" for 2.
      if (i >= s.size() || s[i] == '\r') {
        while (i < s.size() && (s[i] == '\r' || s[i] == '\n')) ++i;
        if (++k == n) found = s.substr(start, i - start);
        start = i;
      }
    }
    // A last paragraph with no blank line after it is taken only when it is the one asked for.
    if (k < n && start < s.size() && k + 1 == n) found = s.substr(start);
  }
  SetResultText(in, std::move(found));
}

// True when the character at s[i] (len bytes) is one of the characters of list.
bool InCharList(std::string_view list, std::string_view s, std::size_t i, std::size_t len) {
  for (std::size_t k = 0; k < list.size();) {
    std::size_t l = CharLen(list, k);
    // Whole characters are compared, so a single byte never matches part of a double-byte entry.
    if (l == len && list.compare(k, l, s.substr(i, len)) == 0) return true;
    k += l;
  }
  return false;
}

void Wrap(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string widthText = a.Text(1);
  std::string s = a.Text(0);
  // Width is in columns: a double-byte character takes 2 and a single byte 1, and a width of 0 or
  // less returns the text unchanged.
  int width = NumberInt(widthText);
  if (width <= 0) {
    SetResultText(in, std::move(s));
    return;
  }
  // The tab width and the forbidden line-start characters come from system variables, with
  // defaults of 8 and none.
  long long tab = ReadInteger(SystemValue(in, "タブ文字の個数"_sj, "8"), 8);
  std::string kinsoku = SystemValue(in, "禁則処理の行頭禁止文字"_sj, "");
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  long long c = 0;
  std::size_t i = 0;
  // Breaks the line before s[i]; a character that may not begin a line is
  // first put at the end of this one. Returns true when it took that character.
  auto breakBefore = [&](std::size_t len) {
    bool pulled = InCharList(kinsoku, s, i, len);
    if (pulled) {
      out.append(s, i, len);
      i += len;
    }
    out.append(kCrLf);
    c = 0;
    return pulled;
  };
  while (i < s.size()) {
    std::size_t len = CharLen(s, i);
    if (len == 2) {
      // A double-byte character that would pass the width breaks the line first; when it may not
      // start a line, breakBefore has already appended it and continue skips it here. Example:
      // width 3 turns "あい" into "あ", CR LF, "い".
      if (c + 2 > width && breakBefore(2)) continue;
      out.append(s, i, 2);
      c += 2;
      i += 2;
      continue;
    }
    char b = s[i];
    if (b == '\r' || b == '\n') {
      // A line break of the text: CR, LF, CR LF, LF CR or CR CR count as one.
      ++i;
      if (i < s.size() && (s[i] == '\n' || s[i] == '\r') && !(b == '\n' && s[i] == '\n')) ++i;
      out.append(kCrLf);
      c = 0;
      continue;
    }
    // A single byte breaks only once the column has reached the width. Example: width 4 turns
    // "abcde" into "abcd", CR LF, "e".
    if (c >= width && breakBefore(1)) continue;
    out += b;
    // A tab advances by the tab width, not to the next tab stop.
    c += b == '\t' ? tab : 1;
    ++i;
  }
  SetResultText(in, std::move(out));
}

// ---- formats ----

void Currency(Interp& in, THashNode& w) { SetResult(in, CurrencyText(Args(in, w).Text(0)), kTagText); }

void FormatWord(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string fmt = a.Text(1);
  std::string value = a.Text(0);
  std::string out;
  // Each fault becomes its own error; only None goes on to set the result.
  switch (FormatValue(fmt, value, out)) {
    case FormatFault::None:
      break;
    case FormatFault::Grammar:
      RaiseError("\"%s\"は、文法が正しくないため、実行できません。"_sj, {WordName(in, w)});
    case FormatFault::Refused:
      ArgError(in, w);
    case FormatFault::TooLarge:
      RaisePlain("メモリが足りません"_sj);
  }
  SetResultText(in, std::move(out));
}

void PadWith(Interp& in, const THashNode& w, char fill) {
  Args a(in, w);
  Num size = std::trunc(a.Number(1));
  std::string s = a.Text(0);
  std::size_t n = CheckedSize(size);
  // Pads on the left to n bytes and never shortens: "12" to 5 with '0' gives "00012", and a
  // double-byte character counts 2.
  if (s.size() < n) s.insert(0, n - s.size(), fill);
  SetResult(in, std::move(s), kTagText);
}

void PadBlanks(Interp& in, THashNode& w) { PadWith(in, w, ' '); }
void PadZeros(Interp& in, THashNode& w) { PadWith(in, w, '0'); }

// ---- conversions ----

void ToHalf(Interp& in, THashNode& w) { SetResult(in, HalfWidthText(Args(in, w).Text(0)), kTagText); }
void ToFull(Interp& in, THashNode& w) { SetResult(in, FullWidthText(Args(in, w).Text(0)), kTagText); }
void ToAlnumHalf(Interp& in, THashNode& w) { SetResult(in, AlnumHalfWidthText(Args(in, w).Text(0)), kTagText); }
void ToUpper(Interp& in, THashNode& w) { SetResultText(in, UpperText(Args(in, w).Text(0))); }
void ToLower(Interp& in, THashNode& w) { SetResultText(in, LowerText(Args(in, w).Text(0))); }
void ToHiragana(Interp& in, THashNode& w) { SetResultText(in, HiraganaText(Args(in, w).Text(0))); }
void ToKatakana(Interp& in, THashNode& w) { SetResultText(in, KatakanaText(Args(in, w).Text(0))); }

void DetectedTo(Interp& in, const THashNode& w, CodeName to) {
  std::string s = Args(in, w).Text(0);
  // Empty input returns without setting any result.
  if (s.empty()) return;
  SetResultText(in, ConvertDetected(s, to));
}

void ToEuc(Interp& in, THashNode& w) { DetectedTo(in, w, CodeName::Euc); }
void ToJis(Interp& in, THashNode& w) { DetectedTo(in, w, CodeName::Jis); }
void ToSjis(Interp& in, THashNode& w) { DetectedTo(in, w, CodeName::Sjis); }

void ConvertNamed(Interp& in, THashNode& w) {
  Args a(in, w);
  // The target code name is the third argument and the source code name is the second.
  CodeName to = CodeFromName(a.Text(2));
  CodeName from = CodeFromName(a.Text(1));
  std::string s = a.Text(0);
  SetResult(in, ConvertCode(s, from, to), kTagText);
}

void B64Encode(Interp& in, THashNode& w) { SetResultText(in, Base64Encode(Args(in, w).Text(0))); }

void B64Decode(Interp& in, THashNode& w) {
  std::string out;
  // A failed decode gives empty text rather than an error.
  if (!Base64Decode(Args(in, w).Text(0), out)) out.clear();
  SetResultText(in, std::move(out));
}

void HeaderEncode(Interp& in, THashNode& w) {
  std::string s = Args(in, w).Text(0);
  std::string out;
  try {
    out = MailHeaderEncode(s);
  } catch (const std::exception&) {
    out.clear();
  }
  SetResult(in, std::move(out), kTagText);
}

void HeaderDecode(Interp& in, THashNode& w) {
  std::string s = Args(in, w).Text(0);
  std::string out;
  try {
    if (!MailHeaderDecode(s, out)) out.clear();
  } catch (const std::exception&) {
    out.clear();
  }
  SetResult(in, std::move(out), kTagText);
}

// The first message of a mailbox text: lines ending in CR LF up to and
// including a line that is a single "."; the variable keeps the rest.
void MailboxMessage(Interp& in, THashNode& w) {
  // The argument is the name of the variable holding the mailbox text.
  std::string name = Unquote(Args(in, w).Raw(0), true);
  THashNode* v = FindWord(in, name);
  // A missing name or a word that is not a variable gives empty text and changes nothing.
  if (!v || v->Kind != kVariable) {
    SetResult(in, std::string(), kTagText);
    return;
  }
  const std::string& s = v->Value;
  std::string msg;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t eol = s.find(kCrLf, i);
    std::size_t next = eol == std::string::npos ? s.size() : eol + 2;
    // Every line is emitted with CR LF, even a last line that had none; with no "." line, the
    // whole text is taken and the variable is left empty.
    std::string_view line = std::string_view(s).substr(i, (eol == std::string::npos ? s.size() : eol) - i);
    msg.append(line);
    msg.append(kCrLf);
    i = next;
    // The check comes after the append, so the "." line belongs to the message, and the rest
    // starts after its CR LF.
    if (line == ".") break;
  }
  std::string rest = s.substr(i);
  v->Value = std::move(rest);
  SetResult(in, std::move(msg), kTagText);
}

// ---- character codes and tests ----

void CharOfCode(Interp& in, THashNode& w) {
  // A default of -1 makes unreadable text an argument error, as does "$FFFFFFFF", which
  // ReadInteger reads as -1.
  int code = ReadInteger(Args(in, w).Text(0), -1);
  if (code < 0) ArgError(in, w);
  if (code > 0xFFFF) RaisePlain(fault::kRange);
  std::string s;
  // Codes up to 0xFF give one byte; larger codes give two bytes with the high byte first, so
  // 0x8140 gives 0x81 then 0x40.
  if (code > 0xFF) s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  SetResultText(in, std::move(s));
}

void CodeOfChar(Interp& in, THashNode& w) {
  std::string s = Args(in, w).Text(0);
  if (s.empty()) ArgError(in, w);
  // Only the first character is read: a double-byte one gives DoubleCode's value, and a single
  // byte gives its unsigned value.
  unsigned code = CharLen(s, 0) == 2 ? DoubleCode(s, 0) : static_cast<unsigned char>(s[0]);
  SetResultNumber(in, code);
}

void SetFlag(Interp& in, bool v) { SetResultNumber(in, v ? 1 : 0); }

void IsUpper(Interp& in, THashNode& w) {
  // The test looks at the first character as HalfWidthOfFirst returns it, not at the raw byte.
  std::string h = HalfWidthOfFirst(Args(in, w).Text(0));
  SetFlag(in, !h.empty() && h[0] >= 'A' && h[0] <= 'Z');
}

void IsDigit(Interp& in, THashNode& w) {
  std::string h = HalfWidthOfFirst(Args(in, w).Text(0));
  SetFlag(in, !h.empty() && h[0] >= '0' && h[0] <= '9');
}

void IsWide(Interp& in, THashNode& w) {
  std::string s = Args(in, w).Text(0);
  // Only the first byte is tested as a lead byte.
  SetFlag(in, !s.empty() && IsLeadByte(static_cast<unsigned char>(s[0])));
}

unsigned FirstTwo(const std::string& s) {
  // The first two bytes are read high first; a text shorter than two bytes gives 0, which lies
  // outside both kana ranges.
  if (s.size() < 2) return 0;
  return (static_cast<unsigned char>(s[0]) << 8) | static_cast<unsigned char>(s[1]);
}

// ぁ (0x829F) counts as hiragana too.
void IsHiragana(Interp& in, THashNode& w) {
  unsigned c = FirstTwo(Args(in, w).Text(0));
  SetFlag(in, c >= 0x829F && c <= 0x833E);
}

void IsKatakana(Interp& in, THashNode& w) {
  unsigned c = FirstTwo(Args(in, w).Text(0));
  SetFlag(in, c >= 0x8340 && c <= 0x839D);
}

void IsNumeric(Interp& in, THashNode& w) {
  std::string s = Args(in, w).Text(0);
  // The first character must be a digit, and later ones may be digits, signs, "." or E: "1e5" and
  // "1-2" pass, "-1" fails.
  bool ok = !s.empty() && s[0] >= '0' && s[0] <= '9';
  for (std::size_t i = 1; ok && i < s.size(); ++i) {
    char c = s[i];
    ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
  }
  SetFlag(in, ok);
}

// ---- HTML ----

void StripTags(Interp& in, THashNode& w) {
  std::string s = Trim(Args(in, w).Text(0));
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      std::size_t close = FindText(s, ">", i);
      // Each "<" drops everything through the next ">"; a "<" with no ">" after it drops the rest
      // of the text.
      if (close == std::string::npos) break;
      i = close + 1;
      continue;
    }
    std::size_t len = CharLen(s, i);
    out.append(s, i, len);
    i += len;
  }
  SetResultText(in, std::move(out));
}

bool IsTagNameByte(std::string_view s, std::size_t i) {
  unsigned char c = s[i];
  // "/" counts as a name byte, so a closing tag reads as "/NAME", which CutTags compares against;
  // any double-byte character also counts.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == '_' || CharLen(s, i) == 2;
}

// A tag at s[lt] ("<"): its upper-cased name, the position after its ">"
// (quoted attribute values skipped whole; the text's end when unclosed), and
// whether it closes itself ("/>").
struct TagInfo {
  std::string name;
  std::size_t end;
  bool selfClosing;
};

TagInfo ReadTag(std::string_view s, std::size_t lt) {
  // Value-initialisation leaves selfClosing false for a tag that never closes.
  TagInfo t{};
  std::size_t j = lt + 1;
  while (j < s.size() && IsTagNameByte(s, j)) j += CharLen(s, j);
  t.name = AsciiUpper(s.substr(lt + 1, j - lt - 1));
  char quote = 0;
  while (j < s.size()) {
    char c = s[j];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      t.selfClosing = j > lt + 1 && s[j - 1] == '/';
      t.end = j + 1;
      return t;
    }
    j += CharLen(s, j);
  }
  t.end = s.size();
  return t;
}

void CutTags(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string name = a.Text(1);
  std::string s = a.Text(0);
  std::string wanted;
  // Angle brackets are stripped and the name upper-cased, so "<div>" and "div" find the same tags;
  // an empty name gives empty output.
  for (std::size_t i = 0; i < name.size(); i += CharLen(name, i))
    if (name[i] != '<' && name[i] != '>') wanted.append(name, i, CharLen(name, i));
  wanted = AsciiUpper(wanted);
  std::string closing = "/" + wanted;
  std::string out;
  std::size_t i = 0;
  while (!wanted.empty()) {
    std::size_t lt = FindText(s, "<", i);
    if (lt == std::string::npos) break;
    TagInfo open = ReadTag(s, lt);
    if (open.name != wanted) {
      // A tag with another name is skipped whole, quoted attributes included.
      i = open.end;
      continue;
    }
    std::size_t end = open.end;
    if (!open.selfClosing) {
      int depth = 1;
      end = s.size();
      // Nested tags of the same name raise the depth. Example: with "b", "<b>x<b>y</b></b>z" gives
      // "<b>x<b>y</b></b>"; an unclosed tag runs to the text's end.
      for (std::size_t k = open.end; depth > 0;) {
        std::size_t q = FindText(s, "<", k);
        if (q == std::string::npos) break;
        TagInfo t = ReadTag(s, q);
        if (t.name == wanted && !t.selfClosing)
          ++depth;
        else if (t.name == closing && --depth == 0)
          end = t.end;
        k = t.end;
      }
    }
    out.append(s, lt, end - lt);
    out.append(kCrLf);
    // The search resumes after the piece, so matches nested inside it are not listed on their own.
    i = end;
  }
  SetResultText(in, std::move(out));
}

void TableTags(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string options = a.Text(1);
  std::string text = a.Text(0);
  TCsvDb db;
  // The text is parsed as CSV and rendered as HTML with the options argument.
  db.LoadCsv(text);
  SetResultText(in, db.ToHtml(options));
}

// ---- raw bytes ----

THashNode* BinaryVariable(Interp& in, THashNode& w, const std::string& name) {
  // Any word kind is accepted; only a missing name fails.
  THashNode* v = FindWord(in, name);
  if (!v)
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)}) + "未定義の変数が指定されました。"_sj);
  return v;
}

// The byte offset of a 1-based position with `width` bytes available there.
std::size_t BinaryOffset(const std::string& value, long long pos, std::size_t width) {
  // Positions are 1-based and need width bytes in place. Example: for 4 bytes, position 3 with
  // width 2 passes, while position 4 fails. Width 0 allows size + 1, which reads as empty text.
  if (pos < 1 || static_cast<unsigned long long>(pos - 1) + width > value.size()) RaisePlain(fault::kRange);
  return static_cast<std::size_t>(pos - 1);
}

uint32_t ReadLE(const std::string& v, std::size_t at, int n) {
  uint32_t x = 0;
  // Little-endian: the byte at `at` is lowest, so bytes 01 02 read as 513.
  for (int k = n - 1; k >= 0; --k) x = (x << 8) | static_cast<unsigned char>(v[at + static_cast<std::size_t>(k)]);
  return x;
}

void WriteLE(std::string& v, std::size_t at, uint32_t x, int n) {
  // Writes the low n bytes of x, lowest first; this is the inverse of ReadLE.
  for (int k = 0; k < n; ++k) v[at + static_cast<std::size_t>(k)] = static_cast<char>((x >> (8 * k)) & 0xFF);
}

void BinaryGet(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string type = AsciiUpper(a.Text(2));
  Num p = std::trunc(a.Number(1));
  THashNode* v = BinaryVariable(in, w, Unquote(a.Raw(0), true));
  // In this word a position below 1 reads as 1; one too large for long long becomes 0, which
  // BinaryOffset rejects.
  long long pos = p < 1 ? 1 : (p > 9e18L ? 0 : static_cast<long long>(p));
  const std::string& value = v->Value;
  // The type is case-insensitive; an unknown type sets no result.
  if (type == "CHAR") {
    std::size_t at = BinaryOffset(value, pos, 1);
    SetResult(in, value.substr(at, 1), kTagText);
  } else if (type == "BYTE") {
    SetResult(in, IntText(ReadLE(value, BinaryOffset(value, pos, 1), 1)), kTagNumber);
  } else if (type == "WORD") {
    SetResult(in, IntText(ReadLE(value, BinaryOffset(value, pos, 2), 2)), kTagNumber);
  } else if (type == "DWORD") {
    SetResult(in, IntText(ReadLE(value, BinaryOffset(value, pos, 4), 4)), kTagNumber);
  } else if (type == "INT") {
    // The same four bytes as DWORD, read as signed: FF FF FF FF gives -1 here and 4294967295 as
    // DWORD.
    SetResult(in, IntText(static_cast<int32_t>(ReadLE(value, BinaryOffset(value, pos, 4), 4))), kTagNumber);
  } else if (type == "CHAR*") {
    // CHAR* reads from the position up to the first NUL, or to the end when there is none.
    std::size_t at = BinaryOffset(value, pos, 0);
    std::size_t zero = value.find('\0', at);
    SetResult(in, value.substr(at, zero == std::string::npos ? std::string::npos : zero - at), kTagText);
  }
}

void BinarySet(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string type = AsciiUpper(a.Text(3));
  Num p = std::trunc(a.Number(2));
  // The arguments run value, variable, position, type, unlike 取得.
  std::string name = Unquote(a.Raw(1), true);
  std::string value = a.Text(0);
  THashNode* v = BinaryVariable(in, w, name);
  // Here a position below 1 becomes 0 and so raises the range fault.
  long long pos = p < 1 ? 0 : (p > 9e18L ? 0 : static_cast<long long>(p));
  std::string& target = v->Value.Edit();
  auto number = [&]() { return std::trunc(CheckedNumber(TextToNumber(value))); };
  auto unsignedIn32 = [&]() {
    Num n = number();
    if (n < 0 || n > 4294967295.0L) RaisePlain(fault::kRange);
    return static_cast<uint32_t>(n);
  };
  if (type == "CHAR") {
    std::size_t at = BinaryOffset(target, pos, 1);
    // An empty value writes a NUL byte.
    target[at] = value.empty() ? '\0' : value[0];
  } else if (type == "BYTE") {
    Num n = number();
    // Only the low 8 bits are written: 300 becomes 44 and -1 becomes 255.
    long long x = (n > 9e18L || n < -9e18L) ? 0 : static_cast<long long>(n);
    target[BinaryOffset(target, pos, 1)] = static_cast<char>(x & 0xFF);
  } else if (type == "WORD") {
    // WORD accepts any 32-bit unsigned value but keeps the low 16 bits: 70000 (0x11170) writes
    // bytes 70 11.
    uint32_t x = unsignedIn32();
    WriteLE(target, BinaryOffset(target, pos, 2), x, 2);
  } else if (type == "DWORD") {
    uint32_t x = unsignedIn32();
    WriteLE(target, BinaryOffset(target, pos, 4), x, 4);
  } else if (type == "INT") {
    Num n = number();
    if (n < -2147483648.0L || n > 2147483647.0L) RaisePlain(fault::kRange);
    WriteLE(target, BinaryOffset(target, pos, 4), static_cast<uint32_t>(static_cast<int32_t>(n)), 4);
  } else if (type == "CHAR*") {
    // The text and its closing NUL must fit within the existing bytes; the variable is never
    // grown, so "ab" at position 1 needs 3 bytes.
    std::size_t at = BinaryOffset(target, pos, value.size() + 1);
    std::memcpy(target.data() + at, value.data(), value.size());
    target[at + value.size()] = '\0';
  }
}

}  // namespace

namespace {
// Maps each script word name to its handler.
const WordDef kWords[] = {
    {"文字数"_sj, Length},
    {"バイト数"_sj, ByteLength},
    {"行数"_sj, LineCount},
    {"何文字目"_sj, CharPosition},
    {"出現回数"_sj, Occurrences},
    {"文比較"_sj, TextEqual},
    {"LEFT"_sj, Left},
    {"RIGHT"_sj, Right},
    {"MID"_sj, Mid},
    {"MIDB"_sj, MidBytes},
    {"リフレイン"_sj, Refrain},
    {"確保"_sj, Reserve},
    {"置換"_sj, Replace},
    {"単置換"_sj, ReplaceNth},
    {"左端を切り取る"_sj, CutLeft},
    {"右端を切り取る"_sj, CutRight},
    {"切り取る"_sj, CutTo},
    {"判別して切り取る"_sj, CutToEscaped},
    {"範囲を切り取る"_sj, CutRange},
    {"右端削除"_sj, DropRight},
    {"左端削除"_sj, DropLeft},
    {"前後の空白削除"_sj, TrimWord},
    {"送り仮名削除"_sj, Okurigana},
    {"区切る"_sj, Split},
    {"段落を切り出す"_sj, Paragraph},
    {"行揃え"_sj, Wrap},
    {"通貨形式に変換"_sj, Currency},
    {"指定形式に変換"_sj, FormatWord},
    {"右寄せ"_sj, PadBlanks},
    {"ゼロで埋める"_sj, PadZeros},
    {"半角変換"_sj, ToHalf},
    {"全角変換"_sj, ToFull},
    {"英数半角変換"_sj, ToAlnumHalf},
    {"大文字変換"_sj, ToUpper},
    {"小文字変換"_sj, ToLower},
    {"ひらがな変換"_sj, ToHiragana},
    {"カタカナ変換"_sj, ToKatakana},
    {"文字コードをEUCに変換"_sj, ToEuc},
    {"文字コードをJISに変換"_sj, ToJis},
    {"文字コードをSJISに変換"_sj, ToSjis},
    {"文字コード変換"_sj, ConvertNamed},
    {"BASE64エンコード"_sj, B64Encode},
    {"BASE64デコード"_sj, B64Decode},
    {"メールヘッダエンコード"_sj, HeaderEncode},
    {"メールヘッダデコード"_sj, HeaderDecode},
    {"MBXメッセージ取得"_sj, MailboxMessage},
    {"文字"_sj, CharOfCode},
    {"キーコード"_sj, CodeOfChar},
    {"大文字か"_sj, IsUpper},
    {"数字か"_sj, IsDigit},
    {"全角か"_sj, IsWide},
    {"ひらがなか"_sj, IsHiragana},
    {"カタカナか"_sj, IsKatakana},
    {"数列か"_sj, IsNumeric},
    {"タグ削除"_sj, StripTags},
    {"タグ切り出し"_sj, CutTags},
    {"テーブルタグで囲む"_sj, TableTags},
    {"バイナリ取得"_sj, BinaryGet},
    {"バイナリ設定"_sj, BinarySet},
};
}  // namespace

// Exports the word table as the "text" family.
const WordFamily kTextFamily{"text", kWords, kNoState, kComputeOnly};

}  // namespace moruka
