// Internet messages: the header texts and data of メール送信, the reader of
// メール受信, and the names attachments are saved under.
#include "net/mime.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "base/sjis.h"
#include "platform/encoding.h"
#include "words/text/text_codes.h"

namespace moruka {

namespace {

// RFC 2047's limit on one encoded word, counting its "=?…?=" wrapping; EncodeRun measures each
// finished word against it.
constexpr std::size_t kEncodedWordMax = 75;
// FoldedHeader folds before a word that would make the current line longer than this many bytes,
// CR LF not counted.
constexpr std::size_t kFoldAt = 76;
// Walk stops descending at this depth: a multipart body met at depth 20 or deeper is dropped
// whole, parts and text alike.
constexpr int kMaxPartDepth = 20;
// Every encoded word MailHeaderText writes starts with this; the text inside is the ISO-2022-JP
// form, base64-encoded.
const std::string kEncodedStart = "=?ISO-2022-JP?B?";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Covers the C0 range and DEL, so CR, LF and tab all count as control characters here.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
// A word needs encoding exactly when this finds a byte of 0x80 or more; every non-ASCII CP932
// character starts with such a byte.
bool HasHighByte(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// Converts the piece to ISO-2022-JP before base64, so the result's length follows the converted
// bytes, escape sequences included, not the CP932 byte count.
std::string EncodedWord(std::string_view sjis) {
  return kEncodedStart + Base64Encode(ConvertCode(sjis, CodeName::Sjis, CodeName::Jis)) + "?=";
}

// A run of non-ASCII words as encoded words, each at most 75 bytes.
std::string EncodeRun(std::string_view run) {
  std::string out;
  std::size_t start = 0;
  while (start < run.size()) {
    // The first character is always taken, so each pass makes progress even when one character
    // alone would give a word over 75 bytes.
    std::size_t end = start + CharLen(run, start);
    while (end < run.size()) {
      const std::size_t next = end + CharLen(run, end);
      // Each longer candidate is encoded whole rather than its length added up, because the
      // ISO-2022-JP escapes at its ends and base64's groups of four keep lengths from adding.
      if (EncodedWord(run.substr(start, next - start)).size() > kEncodedWordMax) break;
      end = next;
    }
    // Adjacent encoded words are joined by one space, which decoders drop between encoded words
    // (DecodeHeaderText's blank rule does the same).
    if (!out.empty()) out += ' ';
    out += EncodedWord(run.substr(start, end - start));
    start = end;
  }
  return out;
}

}  // namespace

bool MailAddressValid(std::string_view address) {
  // Only emptiness and the listed bytes are refused; bytes of 0x80 and up pass.
  if (address.empty()) return false;
  for (unsigned char c : address)
    if (IsControl(c) || c == ' ' || c == '<' || c == '>') return false;
  return true;
}

std::string MailHeaderText(std::string_view sjis) {
  std::string text;
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t n = CharLen(sjis, i);
    const unsigned char c = static_cast<unsigned char>(sjis[i]);
    // Only one-byte characters are replaced, so the second byte of a two-byte character is copied
    // as it is whatever its value.
    if (n == 1 && c == '"')
      text += "\x81\x68";  // "”"
    else if (n == 1 && IsControl(c))
      text += ' ';
    else
      text.append(sjis.substr(i, n));
    i += n;
  }
  // Words between blanks; consecutive non-ASCII words are encoded together
  // with the blanks between them.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Blanks outside a non-ASCII run are copied one at a time, so runs of several spaces survive.
    if (text[i] == ' ') {
      out += text[i++];
      continue;
    }
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    // A word with only ASCII bytes is copied unencoded.
    if (!HasHighByte(std::string_view(text).substr(i, end - i))) {
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    // The run grows over every following word that has a high byte, taking the blanks between
    // them, so those blanks end up inside the encoded text where a decoder keeps them; e.g. "a 日本
    // 語 b" gives "a ", one run for "日本 語", then " b".
    std::size_t runEnd = end;
    for (;;) {
      // When only blanks remain, the run ends and the outer loop copies those trailing blanks.
      std::size_t next = text.find_first_not_of(' ', runEnd);
      if (next == std::string::npos) break;
      std::size_t wordEnd = text.find(' ', next);
      if (wordEnd == std::string::npos) wordEnd = text.size();
      // An ASCII word ends the run; the blanks before it stay outside and are copied by the outer
      // loop.
      if (!HasHighByte(std::string_view(text).substr(next, wordEnd - next))) break;
      runEnd = wordEnd;
    }
    out += EncodeRun(std::string_view(text).substr(i, runEnd - i));
    i = runEnd;
  }
  return out;
}

std::string FoldedHeader(std::string_view name, std::string_view value) {
  std::string out(name);
  out += ':';
  std::size_t lineLength = out.size();
  std::size_t i = 0;
  // The test is "<=" so a value ending in a space yields a final empty word, and an empty value
  // gives "Name: " and CR LF.
  while (i <= value.size()) {
    // The value is split at every single space, so two spaces in a row make an empty word that
    // keeps its own space.
    std::size_t end = value.find(' ', i);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view word = value.substr(i, end - i);
    // No fold is made while the line is no longer than the name and colon, so the first word
    // always follows the name; e.g. for "Subject" (8 bytes with colon) and 30-byte words, 8+31=39,
    // 39+31=70, then 70+31=101 passes 76 and folds.
    if (lineLength + 1 + word.size() > kFoldAt && lineLength > name.size() + 1) {
      out += "\r\n";
      lineLength = 0;
    }
    // After a fold this space opens the new line, and the leading blank is what marks it as a
    // continuation; lineLength counts it.
    out += ' ';
    out += word;
    lineLength += 1 + word.size();
    // At the last word end equals the value's size, so i passes it by one and the loop ends.
    i = end + 1;
  }
  out += "\r\n";
  return out;
}

std::string MailDate(long long epochSeconds) {
  // Fixed tables keep the names English whatever the C locale is, which strftime's %a would not.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is seconds east of UTC; in minutes, 32400 gives 540, printed as "+0900", and -12600
  // gives -210, printed as "-0330".
  const long offset = local.tm_gmtoff / 60;
  const long absOffset = offset < 0 ? -offset : offset;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
  return buf;
}

void DotStuffer::Add(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    // afterCr_ lives across calls, so a CR ending one chunk and an LF opening the next still make
    // a single CR LF.
    if (c == '\n' && afterCr_) {
      afterCr_ = false;
      continue;
    }
    // Set before the line-break test, so CR CR gives two line breaks while CR LF gives one.
    afterCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      lineStart_ = true;
      continue;
    }
    // lineStart_ starts true, so a "." as the very first data byte is doubled too, as SMTP's
    // transparency rule needs.
    if (lineStart_ && c == '.') out += '.';
    out += c;
    lineStart_ = false;
  }
}

// If the data ended on a line break only the "." line is added; otherwise CR LF closes the open
// line first.
std::string DotStuffer::Finish() { return lineStart_ ? ".\r\n" : "\r\n.\r\n"; }

void Base64Lines::Add(std::string_view bytes, std::string& out) {
  // 57 bytes are 19 base64 groups, so 76 characters per line.
  constexpr std::size_t kLineBytes = 57;  // 76 characters
  std::size_t i = 0;
  // pending_ always holds fewer than 57 bytes between calls; it is filled from the new bytes
  // first, and if still short nothing is written.
  if (!pending_.empty()) {
    const std::size_t take = std::min(kLineBytes - pending_.size(), bytes.size());
    pending_.append(bytes.substr(0, take));
    i = take;
    if (pending_.size() < kLineBytes) return;
    out += Base64Encode(pending_);
    out += "\r\n";
    pending_.clear();
  }
  // Whole 57-byte blocks are encoded straight from the input; e.g. with 50 pending and 100 new
  // bytes, 7 finish a line, bytes 7–63 make another, and the last 36 wait.
  for (; i + kLineBytes <= bytes.size(); i += kLineBytes) {
    out += Base64Encode(bytes.substr(i, kLineBytes));
    out += "\r\n";
  }
  pending_.assign(bytes.substr(i));
}

void Base64Lines::Finish(std::string& out) {
  // Writes the last short line, if any, and empties pending_ so the next Add starts a new line.
  if (pending_.empty()) return;
  out += Base64Encode(pending_);
  out += "\r\n";
  pending_.clear();
}

// ---- reading ----

namespace {

struct Entity {
  std::map<std::string, std::string> headers;  // lower-cased names, unfolded values
  // A view into the text given to SplitEntity, so that text must outlive the Entity.
  std::string_view body;
};

// The next line of `s` from `i` (without its CR LF or LF); `i` moves past it.
bool NextLine(std::string_view s, std::size_t& i, std::string_view& line) {
  // False only when i is already at the end; a last line without LF is still returned. E.g.
  // "ab\r\ncd" gives "ab" with i=4, then "cd" with i=6.
  if (i >= s.size()) return false;
  std::size_t lf = s.find('\n', i);
  const std::size_t next = lf == std::string_view::npos ? s.size() : lf + 1;
  if (lf == std::string_view::npos) lf = s.size();
  std::size_t end = lf;
  // Only a CR just before the LF, or at the very end, is dropped; a CR elsewhere stays in the
  // line.
  if (end > i && s[end - 1] == '\r') --end;
  line = s.substr(i, end - i);
  i = next;
  return true;
}

Entity SplitEntity(std::string_view raw) {
  Entity e;
  std::size_t i = 0;
  std::string_view line;
  std::string* last = nullptr;
  std::size_t before = 0;
  // before keeps each line's start, so after the loop it tells a stop at an empty line from
  // running out of text.
  while (before = i, NextLine(raw, i, line)) {
    if (line.empty()) break;
    if (IsBlank(line[0])) {
      // A continuation line joins its header trimmed, after one space; with no header to join it
      // is dropped.
      if (last) *last += " " + Trim(line);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A line without a colon also cuts off any continuation lines that follow it.
      last = nullptr;
      continue;
    }
    const std::string name = AsciiLower(Trim(line.substr(0, colon)));
    // The first of a repeated header counts.
    auto [it, added] = e.headers.emplace(name, Trim(line.substr(colon + 1)));
    // Continuations of a repeated header are dropped with it, since last points nowhere when
    // emplace adds nothing.
    last = added ? &it->second : nullptr;
  }
  // Text that ends without an empty line has an empty body; otherwise the body is everything after
  // the empty line.
  e.body = i >= raw.size() && before == i ? std::string_view() : raw.substr(i);
  return e;
}

std::string Header(const Entity& e, const char* name) {
  // Keys are lower-cased, so name must be given in lower case; a missing header gives "".
  auto it = e.headers.find(name);
  return it == e.headers.end() ? std::string() : it->second;
}

// "type/sub; a=b; c=\"d\"": the lower-cased type and the parameters
// (lower-cased names; name*=charset''percent-encoded values decoded).
struct HeaderValue {
  std::string main;
  std::map<std::string, std::string> params;
};

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only "%" with two hex digits is decoded; any other "%" stays as it is, e.g. "a%20b%zz" gives
    // "a b%zz".
    if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

HeaderValue ParseHeaderValue(std::string_view v) {
  HeaderValue out;
  std::size_t i = v.find(';');
  // main is the text before the first ";", or the whole value when there is none.
  out.main = AsciiLower(Trim(v.substr(0, i)));
  while (i != std::string_view::npos && i < v.size()) {
    ++i;
    const std::size_t eq = v.find('=', i);
    // A parameter without "=" ends the parsing; whatever follows is ignored.
    if (eq == std::string_view::npos) break;
    std::string name = AsciiLower(Trim(v.substr(i, eq - i)));
    std::size_t j = eq + 1;
    while (j < v.size() && IsBlank(v[j])) ++j;
    std::string value;
    if (j < v.size() && v[j] == '"') {
      for (++j; j < v.size() && v[j] != '"'; ++j) {
        // A backslash takes the next character literally; a backslash that is the last byte is
        // kept. An unclosed quote runs to the end of the value.
        if (v[j] == '\\' && j + 1 < v.size()) ++j;
        value += v[j];
      }
      // Text after the closing quote up to the next ";" is skipped.
      i = v.find(';', j);
    } else {
      i = v.find(';', j);
      value = Trim(v.substr(j, i == std::string_view::npos ? v.npos : i - j));
    }
    if (!name.empty() && name.back() == '*') {
      name.pop_back();
      // charset'language'percent-encoded
      const std::size_t q1 = value.find('\'');
      // Without two quote marks the value is kept undecoded.
      const std::size_t q2 = q1 == std::string::npos ? q1 : value.find('\'', q1 + 1);
      // e.g. filename*=utf-8''a%20b.txt is percent-decoded to "a b.txt", then passed to
      // CharsetToSjis with "utf-8".
      if (q2 != std::string::npos) value = CharsetToSjis(PercentDecode(value.substr(q2 + 1)), value.substr(0, q1));
      // Assigned rather than emplaced, so an extended "name*" value replaces a plain "name" given
      // earlier, while a repeated plain name keeps its first value.
      out.params[name] = value;
    } else {
      // Plain values may hold encoded words, as in filename="=?…?=", so they are decoded too.
      out.params.emplace(name, DecodeHeaderText(value));
    }
  }
  return out;
}

std::string Base64Lenient(std::string_view s) {
  std::string clean;
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/') clean += c;
  if (clean.size() % 4 == 1) clean.pop_back();  // a lone character carries no byte
  while (clean.size() % 4) clean += '=';
  std::string out;
  // A decoding failure gives an empty result.
  return Base64Decode(clean, out) ? out : std::string();
}

std::string QuotedPrintable(std::string_view s, bool underscoreIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Only Q encoded words (DecodeHeaderText passes true) read "_" as a space; a body keeps it.
    if (c == '_' && underscoreIsSpace) {
      out += ' ';
    } else if (c == '=' && i + 1 < s.size() && s[i + 1] == '\n') {
      i += 1;  // soft line break
    } else if (c == '=' && i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
      i += 2;
    } else if (c == '=' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Iconv(std::string_view bytes, const std::string& charset) {
  // Every target is CP932; an unknown charset leaves iconv_open failing, and then ASCII is kept
  // and every other byte becomes "?".
  iconv_t cd = iconv_open("CP932", charset.c_str());
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char c : bytes) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  // iconv's input parameter is a non-const char**, hence the cast.
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buf[4096];
  while (inLeft > 0) {
    char* o = buf;
    std::size_t oLeft = sizeof buf;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<std::size_t>(o - buf));
    // E2BIG only means the 4 KiB buffer filled, so the loop goes on; any other failure, an invalid
    // or incomplete sequence, writes "?" and skips one byte, so a bad three-byte sequence may give
    // up to three "?".
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += '?';  // a byte or character without a CP932 form
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

std::string Decoded(const Entity& e) {
  // Compared lower-cased; an absent header and any other encoding (7bit, 8bit, binary) leave the
  // body as it is.
  const std::string how = AsciiLower(Header(e, "content-transfer-encoding"));
  if (how == "base64") return Base64Lenient(e.body);
  if (how == "quoted-printable") return QuotedPrintable(e.body, false);
  return std::string(e.body);
}

// The parts between the boundary lines of a multipart body.
std::vector<std::string_view> SplitParts(std::string_view body, const std::string& boundary) {
  std::vector<std::string_view> parts;
  const std::string delimiter = "--" + boundary;
  std::size_t i = 0, partStart = std::string_view::npos, lineStart = 0;
  std::string_view line;
  while (lineStart = i, NextLine(body, i, line)) {
    // A delimiter line must start with "--" and the boundary and have nothing after it but blanks
    // or "--", so "--bX" is not a delimiter for "b".
    if (line.substr(0, delimiter.size()) != delimiter) continue;
    const std::string rest = Trim(line.substr(delimiter.size()));
    if (!rest.empty() && rest != "--") continue;
    // Text before the first delimiter, the preamble, is never a part.
    if (partStart != std::string_view::npos) {
      // The line break before the delimiter belongs to it.
      std::size_t end = lineStart;
      // LF is removed before CR, so both "\r\n" and "\n" before the delimiter come off; e.g.
      // "--b\r\nA\r\n--b--" gives the part "A".
      if (end > partStart && body[end - 1] == '\n') --end;
      if (end > partStart && body[end - 1] == '\r') --end;
      parts.push_back(body.substr(partStart, end - partStart));
    }
    // The closing delimiter ends the split; anything after it is ignored.
    if (rest == "--") return parts;
    partStart = i;
  }
  // Without a closing delimiter the last part runs to the end of the body, unless it would be
  // empty.
  if (partStart != std::string_view::npos && partStart < body.size()) parts.push_back(body.substr(partStart));
  return parts;
}

void Walk(const Entity& e, int depth, ReceivedMail& mail) {
  const HeaderValue type = ParseHeaderValue(Header(e, "content-type"));
  // A part without Content-Type is read as text/plain.
  const std::string main = type.main.empty() ? "text/plain" : type.main;
  auto boundary = type.params.find("boundary");
  // A multipart type without a usable boundary is not split; it then counts as a non-text part and
  // becomes an attachment.
  if (main.rfind("multipart/", 0) == 0 && boundary != type.params.end() && !boundary->second.empty()) {
    if (depth >= kMaxPartDepth) return;
    // Each part is a view into the same text as e.body, so all of them stay valid for the whole
    // walk.
    for (std::string_view part : SplitParts(e.body, boundary->second)) Walk(SplitEntity(part), depth + 1, mail);
    return;
  }
  const HeaderValue disposition = ParseHeaderValue(Header(e, "content-disposition"));
  std::string name;
  if (auto f = disposition.params.find("filename"); f != disposition.params.end()) name = f->second;
  // The Content-Type name is used only when Content-Disposition gives no filename.
  if (auto n = type.params.find("name"); name.empty() && n != type.params.end()) name = n->second;
  const bool text = main.rfind("text/", 0) == 0;
  // A named text part becomes an attachment too, and the name may be empty for an unnamed non-text
  // part.
  if (disposition.main == "attachment" || !name.empty() || !text) {
    mail.attachments.push_back({name, Decoded(e)});
    return;
  }
  auto charset = type.params.find("charset");
  // Text parts are appended in the order met, with nothing between them.
  mail.body += CharsetToSjis(Decoded(e), charset == type.params.end() ? std::string() : charset->second);
}

}  // namespace

std::string CharsetToSjis(std::string_view bytes, std::string_view charset) {
  std::string name = AsciiLower(Trim(charset));
  // A prefix test, so longer names that start with "iso-2022-jp" go the same way.
  if (name.rfind("iso-2022-jp", 0) == 0) return ConvertCode(bytes, CodeName::Jis, CodeName::Sjis);
  if (name == "utf-8" || name == "utf8") return ConvertCode(bytes, CodeName::Utf8, CodeName::Sjis);
  if (name == "euc-jp" || name == "x-euc-jp") return ConvertCode(bytes, CodeName::Euc, CodeName::Sjis);
  // Names of the CP932 family need no conversion and are returned as they are.
  if (name == "shift_jis" || name == "shift-jis" || name == "sjis" || name == "cp932" || name == "windows-31j" ||
      name == "x-sjis")
    return std::string(bytes);
  // No charset, or us-ascii, goes through ConvertDetected with a CP932 target rather than being
  // copied.
  if (name.empty() || name == "us-ascii") return ConvertDetected(bytes, CodeName::Sjis);
  return Iconv(bytes, name);
}

std::string DecodeHeaderText(std::string_view value) {
  std::string out;
  std::size_t i = 0;
  bool lastEncoded = false;
  std::string gap;  // blanks after an encoded word, dropped before the next one
  while (i < value.size()) {
    const std::size_t start = value.find("=?", i);
    // An encoded word needs "=?", a charset ending at the next "?", one letter, "?", then text up
    // to "?="; anything short of that is plain text.
    std::size_t q1 = start == std::string_view::npos ? start : value.find('?', start + 2);
    std::size_t q2 = q1 == std::string_view::npos || q1 + 2 >= value.size() ? value.npos : q1 + 2;
    const bool shaped = q2 != std::string_view::npos && value[q2] == '?';
    const std::size_t end = shaped ? value.find("?=", q2 + 1) : value.npos;
    const std::string_view plain = value.substr(i, start == value.npos ? value.npos : start - i);
    if (end == std::string_view::npos) {
      const std::string_view rest = value.substr(i);
      // When no more encoded words follow, the rest is converted as plain text, unless it is only
      // blanks after an encoded word.
      if (!(lastEncoded && Trim(rest).empty())) out += ConvertDetected(rest, CodeName::Sjis);
      break;
    }
    // Blanks alone between two encoded words are dropped; e.g. "=?UTF-8?B?QQ==?= =?UTF-8?Q?B_C?="
    // gives "A" then "B C", so "AB C".
    if (!(lastEncoded && Trim(plain).empty())) out += ConvertDetected(plain, CodeName::Sjis);
    std::string charset(value.substr(start + 2, q1 - start - 2));
    // A language suffix after "*" in the charset (as in "utf-8*ja") is cut off.
    if (const std::size_t star = charset.find('*'); star != std::string::npos) charset.resize(star);
    // Any letter other than B, either case, is read as Q.
    const char how = AsciiUpperByte(value[q1 + 1]);
    const std::string_view text = value.substr(q2 + 1, end - q2 - 1);
    const std::string bytes = how == 'B' ? Base64Lenient(text) : QuotedPrintable(text, true);
    out += CharsetToSjis(bytes, charset);
    lastEncoded = true;
    i = end + 2;
  }
  // Run after decoding, so CR or LF from inside an encoded word also become spaces; only the first
  // byte of each character is tested.
  for (std::size_t k = 0; k < out.size(); k += CharLen(out, k))
    if (IsControl(static_cast<unsigned char>(out[k]))) out[k] = ' ';
  return out;
}

std::string MailDateText(std::string_view header) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string h(header);
  // A weekday name up to the comma is dropped; a date without one is read from the start.
  if (const std::size_t comma = h.find(','); comma != std::string::npos) h.erase(0, comma + 1);
  char month[8] = {};
  char zone[16] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  // Tries the form with seconds first; if fewer than six fields match, the second form reads
  // "hh:mm" without seconds.
  int got = std::sscanf(h.c_str(), " %d %3s %d %d:%d:%d %15s", &day, month, &year, &hour, &minute, &second, zone);
  if (got < 6) {
    second = 0;
    got = std::sscanf(h.c_str(), " %d %3s %d %d:%d %15s", &day, month, &year, &hour, &minute, zone);
    if (got < 5) return std::string();
  }
  int mon = -1;
  for (int m = 0; m < 12; ++m)
    if (AsciiLower(month) == kMonths[m]) mon = m;
  // A second of 60 is allowed; timegm carries it into the next minute.
  if (mon < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 0 || year > 9999)
    return std::string();
  // Two-digit years 0–49 become 2000–2049 and 50–99 become 1950–1999; three-digit years stay as
  // they are.
  if (year < 50) year += 2000;
  if (year < 100) year += 1900;
  long offset = 0;
  // Only a sign with at least four digits is read; e.g. "+0530" gives 530, so 5·60+30=330 minutes,
  // 19800 seconds. Zone names such as "GMT" give offset 0.
  if ((zone[0] == '+' || zone[0] == '-') && std::strlen(zone) >= 5) {
    const long v = std::strtol(zone + 1, nullptr, 10);
    offset = (v / 100 * 60 + v % 100) * 60 * (zone[0] == '-' ? -1 : 1);
  }
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = mon;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  // The fields are read as UTC by timegm, and the zone offset is taken off to get the true instant
  // before local time is shown.
  const std::time_t t = timegm(&utc) - offset;
  std::tm local{};
  localtime_r(&t, &local);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

ReceivedMail ReadMail(std::string_view raw) {
  ReceivedMail mail;
  // Every view in the entities points into raw, which outlives them because they are used only
  // within this call.
  const Entity top = SplitEntity(raw);
  mail.from = DecodeHeaderText(Header(top, "from"));
  mail.to = DecodeHeaderText(Header(top, "to"));
  mail.replyTo = DecodeHeaderText(Header(top, "reply-to"));
  mail.subject = DecodeHeaderText(Header(top, "subject"));
  mail.date = MailDateText(Header(top, "date"));
  // Walk fills body and attachments from the top entity, recursing through multipart bodies.
  Walk(top, 0, mail);
  return mail;
}

std::string SafeAttachmentName(std::string_view given) {
  std::string name(given);
  // With a space in the name, the trimmed text after the first space is used, or the text before
  // it when nothing follows; e.g. "a b.txt" gives "b.txt" and "a.txt " gives "a.txt".
  if (const std::size_t space = name.find(' '); space != std::string::npos) {
    const std::string after = Trim(std::string_view(name).substr(space + 1));
    name = after.empty() ? name.substr(0, space) : after;
  }
  // What follows the last "/" or "\" (by characters: a second byte may be 0x5C).
  std::size_t from = 0;
  for (std::size_t i = 0; i < name.size(); i += CharLen(name, i))
    if (name[i] == '/' || name[i] == '\\') from = i + 1;
  std::string clean;
  for (std::size_t i = from; i < name.size();) {
    const std::size_t n = CharLen(name, i);
    // Only one-byte control characters are removed; two-byte characters are copied whole.
    if (!(n == 1 && IsControl(static_cast<unsigned char>(name[i])))) clean.append(name, i, n);
    i += n;
  }
  if (clean.empty() || clean == "." || clean == "..") return "_";
  return FitFileName(clean);
}

std::string FitFileName(const std::string& name) {
  std::size_t dot = name.rfind('.');
  // The extension is the text from the last "." when that dot is not the first byte and the
  // extension, dot included, is at most 32 bytes; e.g. "x.tar.gz" keeps ".gz", while ".profile" is
  // all stem.
  if (dot == std::string::npos || dot == 0 || name.size() - dot > 32) dot = name.size();
  std::string stem = name.substr(0, dot);
  const std::string extension = name.substr(dot);
  // A file-system name is never shorter than its CP932 form.
  stem.resize(CharSafeCut(stem, 255));
  // Characters come off the stem's end one at a time until the file-system form of stem plus
  // extension is at most 255 bytes; the extension itself is never cut.
  while (!stem.empty() && NativeNameFromSjis(stem + extension).size() > 255) {
    std::size_t last = 0;
    // Steps through whole characters to find where the last one starts, so a two-byte character is
    // removed whole.
    for (std::size_t i = 0; i < stem.size(); i += CharLen(stem, i)) last = i;
    stem.resize(last);
  }
  // A stem cut to nothing leaves "_" before the extension.
  return stem.empty() ? "_" + extension : stem + extension;
}

}  // namespace moruka
