// Source text preparation: comments out, full-width syntax made ASCII, a line
// marker ("N:") after every line break outside literals; labels; literals.
#include <fstream>
#include <sstream>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// Where an unclosed literal or brace comment began: the input index just past its opener and the
// source line, used for the unbalanced-opener message.
struct Opener {
  std::size_t pos = 0;  // input index of the character after the opener
  int line = 0;
};

// The near text of an unbalanced-opener message: 20 bytes of the source after the opener.
std::string NearText(const std::string& src, std::size_t from) {
  // An opener that is the last character of the input has no near text.
  if (from >= src.size()) return std::string();
  std::string_view rest = std::string_view(src).substr(from);
  return std::string(rest.substr(0, CharSafeCut(rest, 20)));
}

}  // namespace

namespace {

// Prepares one text, a character at a time: comments dropped, full-width
// signs made half-width outside literals, literals kept as written, a line
// marker after every line break outside literals.
class Preparer {
 public:
  Preparer(const std::string& in, std::vector<std::size_t>* markers, PrepareMap* map)
      : in_(in), markers_(markers), map_(map) {
    // Room for the input plus about one line marker per eight bytes, so appending seldom
    // reallocates.
    out.reserve(in.size() + in.size() / 8 + 16);
  }
  // The prepared text in `out`; false when an opener was left open, with
  // the message and the opener in `failure` and `failedAt`.
  bool Run();
  std::string out, failure;
  Opener failedAt;

 private:
  // The whole character starting at `at`, or an empty view at the input's end; handlers use it to
  // look one character ahead and advance i_ themselves when they take it.
  std::string_view NextChar(std::size_t at) const {
    return std::string_view(in_).substr(at, at < in_.size() ? CharLen(in_, at) : 0);
  }
  bool InLiteral() const { return dq_ || bq_; }
  void Step();
  void AtSign();
  void LineBreak();
  void DoubleQuote();
  void StarSlash();
  void Slash();
  void Backslash();
  void BackQuote();
  void Brace();

  const std::string& in_;
  std::vector<std::size_t>* markers_;
  PrepareMap* map_;
  std::size_t i_ = 0;
  int line_ = 1;
  // Reading states: inside a line, block or brace comment, a double-quoted, back-quoted or raw @@
  // literal. Each handler checks them to decide whether its sign means anything here.
  bool lineC_ = false, blockC_ = false, braceC_ = false, dq_ = false, bq_ = false, raw_ = false;
  bool dqByKagi_ = false;  // the open double-quoted literal began with 「
  std::string rawTerm_;
  // Set by each opener (and by quote closers too); they are read only while the construct is still
  // open at the end.
  Opener brace_, str_;
  // The character being read: as written, half-width, as it goes out.
  std::string_view orig_, half_, ch_;
  // Owns the "@@X" text that ch_ views after AtSign, since a view needs storage that outlives the
  // handler.
  std::string chOwned_;
  // Set by a handler when Step must not append the current character, because the handler already
  // wrote it or it is comment syntax.
  bool drop_ = false;
};

bool Preparer::Run() {
  while (i_ < in_.size()) {
    const std::size_t at = i_;
    Step();
    // Every output byte added by this step maps back to the input index where its character began;
    // resize fills only the bytes added since the previous step.
    if (map_) map_->source.resize(out.size(), at);
  }
  auto fail = [&](const Opener& o, std::string msg) {
    failedAt = o;
    failure = std::move(msg);
    return false;
  };
  // Only one unclosed construct is reported, the brace comment first.
  if (braceC_) return fail(brace_, "{ }が対応していません。"_sj);
  if (dq_) return fail(str_, "「」または\"\"が対応していません。"_sj);
  if (bq_) return fail(str_, "『』または''''が対応していません。"_sj);
  if (raw_) return fail(str_, "@@" + rawTerm_ + "..." + rawTerm_ + "が対応していません。"_sj);
  return true;
}

// Reads one character, lets the handler for its half-width sign change states or replace ch_, then
// appends it unless dropped or inside a comment.
void Preparer::Step() {
  std::size_t len = CharLen(in_, i_);
  orig_ = ch_ = std::string_view(in_).substr(i_, len);
  half_ = ToHalfWidthChar(ch_);
  i_ += len;
  // Inside a comment or literal the character stays as written; elsewhere it goes on as
  // half-width.
  if (!braceC_ && !dq_ && !bq_ && !raw_) ch_ = half_;
  // The raw terminator is matched as written and before any handler runs, so a terminator such as
  // " never toggles a literal.
  if (raw_ && ch_ == rawTerm_) {
    out.append(rawTerm_);
    raw_ = false;
    return;
  }
  drop_ = false;
  switch (half_.empty() ? 0 : half_[0]) {
    case '@':
      AtSign();
      break;
    case '\'':
      // A quote outside literals and comments starts a line comment, which LineBreak ends.
      if (!InLiteral() && !raw_ && !braceC_) lineC_ = drop_ = true;
      break;
    case '\r':
    case '\n':
      LineBreak();
      break;
    case '"':
      DoubleQuote();
      break;
    case '*':
      StarSlash();
      break;
    case '/':
      Slash();
      break;
    case '\\':
      Backslash();
      break;
    case '`':
      BackQuote();
      break;
    case '{':
    case '}':
      Brace();
      break;
    default:
      break;
  }
  if (drop_ || braceC_ || lineC_ || blockC_) return;
  // The state after the handler decides: an opener that just entered a literal goes out as the
  // handler's ch_ (", ` or @@X); a closer that just left one goes out as half_.
  out.append(dq_ || bq_ || raw_ ? ch_ : half_);
}

// @@X…X: a raw literal closed by the character X.
void Preparer::AtSign() {
  std::string_view nx = NextChar(i_);
  // The second @ may be full-width; inside comments and literals @@ is ordinary text.
  if (nx.empty() || ToHalfWidthChar(nx) != "@" || lineC_ || blockC_ || braceC_ || InLiteral() || raw_) return;
  i_ += nx.size();
  // The closer is any single character. At the input's end it is empty, nothing can match it, and
  // Run reports the raw literal as open. Example: @@|abc| writes "@@|", then abc as written, then
  // | ends the literal in Step.
  std::string_view term = NextChar(i_);
  i_ += term.size();
  raw_ = true;
  rawTerm_ = std::string(term);
  str_ = {i_, line_};
  chOwned_ = "@@" + rawTerm_;
  ch_ = chOwned_;
}

void Preparer::LineBreak() {
  // CR LF counts as one break; a lone CR or LF as one too. Each goes out as CR LF, even inside
  // literals.
  if (half_[0] == '\r' && i_ < in_.size() && in_[i_] == '\n') ++i_;
  // A line comment ends at the break, but the break itself still goes out.
  lineC_ = false;
  out.append("\r\n");
  // The marker holds the number of the line the break ends: "a\nb" becomes "a\r\n1:b", and
  // LineNumber reads a line's number from the marker after its own break. markers_ records where
  // each number starts in out.
  if (!InLiteral() && !raw_) {
    if (markers_) markers_->push_back(out.size());
    out.append(IntText(line_));
    out += ':';
  }
  ++line_;
  // Already written above.
  drop_ = true;
}

void Preparer::DoubleQuote() {
  // A full-width ” inside a 「」 literal is an ordinary character.
  if (dq_ && dqByKagi_ && orig_ == "\x81\x68") return;
  // Inside comments, raw or back-quoted literals a quote is ordinary text.
  if (braceC_ || lineC_ || raw_ || bq_ || blockC_) return;
  if (!dq_) dqByKagi_ = (orig_ == "\x81\x75");
  // 「 or " closing a 「…」 literal: the writer most likely meant a nested quote.
  if (dq_ && dqByKagi_ && map_ && orig_ != "\x81\x76") map_->kagiClosers.push_back(i_ - orig_.size());
  dq_ = !dq_;
  // The literal's opener and its closers both go out as an ASCII double quote, whichever sign was
  // written.
  ch_ = "\"";
  str_ = {i_, line_};
}

// */ ends a block comment.
void Preparer::StarSlash() {
  if (InLiteral() || raw_ || braceC_) return;
  std::string_view nx = NextChar(i_);
  // The slash may be full-width; a star without one is ordinary text.
  if (nx.empty() || ToHalfWidthChar(nx) != "/") return;
  i_ += nx.size();
  blockC_ = false;
  drop_ = true;
}

// /* starts a block comment, // a line comment.
void Preparer::Slash() {
  if (InLiteral() || raw_ || braceC_) return;
  std::string_view nx = NextChar(i_);
  std::string_view nh = nx.empty() ? nx : ToHalfWidthChar(nx);
  // Either second character may be full-width; it is taken here so its own handler never runs.
  if (nh != "*" && nh != "/") return;
  i_ += nx.size();
  (nh == "*" ? blockC_ : lineC_) = true;
  drop_ = true;
}

// Inside a double-quoted literal "\" keeps the character after it as written.
void Preparer::Backslash() {
  if (lineC_ || blockC_ || braceC_) {
    drop_ = true;
  } else if (dq_) {
    // The backslash and the character after it go out as written, so the escape survives for
    // SimpleLiteral and ExpandLiteral, and an escaped quote does not close the literal. A
    // following line break is left for LineBreak, which still counts the line.
    std::string_view nx = NextChar(i_);
    out += '\\';
    if (!nx.empty() && nx[0] != '\r' && nx[0] != '\n') {
      out.append(nx);
      i_ += nx.size();
    }
    drop_ = true;
  }
}

// `…` literals; a doubled `` stands for one.
void Preparer::BackQuote() {
  if (braceC_ || lineC_ || dq_ || raw_ || blockC_) return;
  std::string_view nx = NextChar(i_);
  // A doubled backquote outside a literal is an empty literal; inside one it stands for a single
  // backquote. Either way the pair goes out as two ASCII backquotes, which ReadStringLiteral and
  // ExpandLiteral read the same way.
  if (!nx.empty() && ToHalfWidthChar(nx) == "`") {
    i_ += nx.size();
    out.append("``");
    drop_ = true;
  } else {
    bq_ = !bq_;
    ch_ = "`";
    str_ = {i_, line_};
  }
}

// { … } is a comment.
void Preparer::Brace() {
  // Braces inside a literal stay, since ExpandLiteral treats them as embedded terms.
  if (InLiteral() || raw_ || lineC_) return;
  if (half_[0] == '{') {
    braceC_ = true;
    brace_ = {i_, line_};
  } else {
    // Brace comments do not nest: in {a{b}c} the first } ends the comment and c} is read as text.
    // A } with no open comment is dropped as well.
    braceC_ = false;
  }
  drop_ = true;
}

}  // namespace

void Interp::PrepareSource(std::string& text, std::vector<std::size_t>* markers, PrepareMap* map) {
  Preparer p(text, markers, map);
  if (!p.Run()) {
    // With no cursor LineNumber falls back to CurrentLine, so the error names the opener's line.
    Cursor = Pos();
    CurrentLine = p.failedAt.line;
    RaiseError(p.failure + "『"_sj + NearText(text, p.failedAt.pos) + "』の近く"_sj);
  }
  text = std::move(p.out);
}

}  // namespace moruka

namespace moruka {

namespace {

// True when the "*" at p starts a line: only tabs and spaces, then an
// optional line marker, stand between it and a line break or the text start.
bool StarStartsLine(const std::string& t, std::size_t p) {
  std::size_t k = p;
  while (k > 0 && (t[k - 1] == ' ' || t[k - 1] == '\t')) --k;
  if (k > 0 && t[k - 1] == ':') {
    --k;
    while (k > 0 && t[k - 1] >= '0' && t[k - 1] <= '9') --k;
  }
  // Example: in "\r\n12:  *top" the walk passes the spaces, the colon and 12 and lands after the
  // break, so the star starts a line; in "a*b" it does not.
  return k == 0 || t[k - 1] == '\r' || t[k - 1] == '\n';
}

// Position after a line break and the line marker that follows it.
std::size_t SkipBreakAndMarker(const std::string& t, std::size_t k) {
  while (k < t.size() && (t[k] == '\r' || t[k] == '\n')) ++k;
  std::size_t d = k;
  while (d < t.size() && t[d] >= '0' && t[d] <= '9') ++d;
  // Only a digit run ending in ':' is a marker. Blank lines after a label each carry their own
  // marker, so the body then begins at the next break.
  if (d > k && d < t.size() && t[d] == ':') return d + 1;
  return k;
}

}  // namespace

// Walks the prepared text, defining a label for every star that starts a line, with its body at
// the line after it.
void Interp::ScanLabels(const TextPtr& text, const std::string& file) {
  const std::string& t = *text;
  Pos cur(text, 0);
  while (cur.off < t.size()) {
    unsigned char c = cur.ch();
    // A double-byte character is skipped whole, so its second byte is never read as a sign.
    if (IsLeadByte(c)) {
      cur.off += CharLen(t, cur.off);
    } else if (IsLiteralStart(c, cur.ch(1))) {
      ReadStringLiteral(cur);
    } else if (c == '*' && StarStartsLine(t, cur.off)) {
      std::size_t eol = cur.off + 1;
      while (eol < t.size() && t[eol] != '\r' && t[eol] != '\n') eol += CharLen(t, eol);
      std::string labelText = Trim(std::string_view(t).substr(cur.off + 1, eol - cur.off - 1));
      std::size_t body = SkipBreakAndMarker(t, eol);
      std::string name = labelText, pattern;
      // "*add(x y)" gives the name "add" and the pattern "x y"; without ")" the pattern runs to
      // the label text's end.
      std::size_t paren = FindChar(labelText, "(");
      if (paren != std::string::npos) {
        name = Trim(std::string_view(labelText).substr(0, paren));
        std::size_t close = FindChar(labelText, ")", paren + 1);
        pattern = Trim(std::string_view(labelText).substr(
            paren + 1, (close == std::string::npos ? labelText.size() : close) - paren - 1));
      }
      if (Words.Find(name, false)) {
        Cursor = Pos(text, cur.off);  // the error names the label's own line
        RaiseError("ラベル\"%s\"の定義に失敗しました。既に単語として使われています。"_sj, {name});
      }
      auto r = std::make_unique<THashNode>(name, kLabel);
      r->Pattern = pattern;
      r->Tag = file;
      r->Target = Pos(text, body);
      r->Reserved = true;
      Words.Add(std::move(r));
      // Scanning goes on at the label line's break.
      cur.off = eol;
    } else {
      ++cur.off;
    }
  }
}

// Returns one whole literal with its quotes and moves cur past it. After leading gaps it returns
// an empty string when no literal starts there.
std::string Interp::ReadStringLiteral(Pos& cur) {
  SkipGaps(cur);
  const std::string& t = *cur.text;
  std::size_t s = cur.off;
  unsigned char c = cur.ch();
  std::size_t k;
  if (c == '"') {
    k = s + 1;
    while (k < t.size() && t[k] != '"') {
      // An escape skips the whole character after it, so an escaped quote does not end the
      // literal.
      if (t[k] == '\\')
        k += 1 + (k + 1 < t.size() ? CharLen(t, k + 1) : 0);
      else
        k += CharLen(t, k);
    }
    if (k >= t.size()) RaiseError("対応するカッコ \" または 」 がありません。"_sj);
    k += 1;
  } else if (c == '`') {
    k = s + 1;
    for (;;) {
      while (k < t.size() && t[k] != '`') k += CharLen(t, k);
      if (k >= t.size()) RaiseError("対応するカッコ ` または 』 がありません。"_sj);
      // A doubled backquote stands for one and does not end the literal.
      if (k + 1 < t.size() && t[k + 1] == '`') {
        k += 2;
        continue;
      }
      k += 1;
      break;
    }
  } else if (c == '@' && cur.ch(1) == '@') {
    k = s + 2;
    if (k >= t.size()) RaiseError("対応するカッコがありません。"_sj);
    std::size_t tl = CharLen(t, k);
    std::string term = t.substr(k, tl);
    k += tl;
    for (;;) {
      if (k >= t.size()) RaiseError("対応するカッコ"_sj + term + "がありません。"_sj);
      if (t.compare(k, term.size(), term) == 0) {
        k += term.size();
        break;
      }
      // An escape skips the character after it, so an escaped terminator does not close the
      // literal.
      if (t[k] == '\\' || t.compare(k, 2, "\x81\x8F") == 0) {
        k += CharLen(t, k);
        if (k < t.size()) k += CharLen(t, k);
        continue;
      }
      k += CharLen(t, k);
    }
  } else {
    return std::string();
  }
  cur.off = k;
  return t.substr(s, k - s);
}

// The value of a single `…` or "…" literal that embeds no term, escapes
// applied, or false (then the general reader takes it, errors included).
// Most literals are like this and need no walk through the expander.
bool SimpleLiteral(std::string_view t, std::string& value) {
  // Example: "a\nb" gives a, CR LF, b; the loop stops at the closing quote at index 5 and the text
  // has 6 bytes, so this is true.
  if (t.size() < 2 || (t[0] != '`' && t[0] != '"')) return false;
  const char quote = t[0];
  value.clear();
  std::size_t k = 1;
  while (k < t.size() && t[k] != quote) {
    std::size_t len = CharLen(t, k);
    std::string_view ch = t.substr(k, len);
    if (quote == '"') {
      // An embedded term needs evaluation, so it is left to ExpandLiteral's full path.
      if (ch == "{" || ch == "}" || ch == "\x81\x6F" || ch == "\x81\x70") return false;
      if (ch == "\\" || ch == "\x81\x8F") {
        k += len;
        if (k >= t.size()) return false;
        len = CharLen(t, k);
        std::string_view next = t.substr(k, len);
        if (next == "n" || next == "\x82\x8E")
          value.append("\r\n");
        else if (next == "t" || next == "\x82\x94")
          value += '\t';
        else
          value.append(next);
        k += len;
        continue;
      }
    }
    value.append(ch);
    k += len;
  }
  // Only a literal filling the whole text is simple: for "ab"&"c" the quote closes at 3 of 8 bytes
  // and this is false.
  return k + 1 == t.size();
}

std::string Interp::ExpandLiteral(std::string_view rawView) {
  if (std::string value; SimpleLiteral(rawView, value)) {
    LastKind = kTagText;
    return value;
  }
  // The raw text becomes a one-time text so ReadTerm can read terms through a Pos.
  TextPtr raw = MakeText(std::string(rawView));
  const std::string& t = *raw;
  std::string value;
  Pos cur(raw, 0);
  // Example: "x{n}y" with n giving 3: x goes out, { starts an embed, n is gathered, } evaluates it
  // half-width and appends 3, y goes out, and the closing quote ends the literal with "x3y".
  auto expandQuoted = [&](std::size_t k, bool at, const std::string& term) -> std::size_t {
    // k: index after the opener. Returns the index after the closer.
    std::string embed;
    bool inEmbed = false;
    std::string& sink = value;
    while (k < t.size()) {
      std::size_t len = CharLen(t, k);
      std::string_view ch(t.data() + k, len);
      if (at ? (ch == term) : (ch == "\"")) return k + len;
      if (ch == "\\" || ch == "\x81\x8F") {
        k += len;
        if (k >= t.size()) break;
        std::size_t nl = CharLen(t, k);
        std::string_view nx(t.data() + k, nl);
        if (nx == "n" || nx == "\x82\x8E")
          value.append("\r\n");
        else if (nx == "t" || nx == "\x82\x94")
          value += '\t';
        else
          value.append(nx);
        k += nl;
        continue;
      }
      bool open = (ch == "{" || ch == "\x81\x6F");
      bool close = (ch == "}" || ch == "\x81\x70");
      // In a raw literal only the first { of an embed counts; in a double-quoted one a second {
      // drops the embed read so far.
      if (open && (!at || !inEmbed)) {
        inEmbed = true;
        embed.clear();
      } else if (close && (!at || inEmbed)) {
        if (inEmbed) {
          inEmbed = false;
          sink.append(EvaluateTerm(ToHalfWidthText(embed)));
        }
      } else if (inEmbed) {
        embed.append(ch);
      } else {
        value.append(ch);
      }
      k += len;
    }
    RaiseError("文字列\"%s\"の最後に」がありません。"_sj, {value});
  };
  while (cur.off < t.size()) {
    unsigned char c = cur.ch();
    bool literal = true;
    if (c == '@' && cur.ch(1) == '@') {
      // The raw literal's terminator is the character after @@, empty at the text's end.
      std::size_t tl = cur.off + 2 < t.size() ? CharLen(t, cur.off + 2) : 0;
      std::string term = t.substr(cur.off + 2, tl);
      cur.off = expandQuoted(cur.off + 2 + tl, true, term);
    } else if (c == '"') {
      cur.off = expandQuoted(cur.off + 1, false, "");
    } else if (c == '`') {
      std::size_t k = cur.off + 1;
      while (k < t.size()) {
        // Back-quoted text takes no escapes and no embeds; only a doubled backquote becomes one.
        if (t[k] == '`') {
          if (k + 1 < t.size() && t[k + 1] == '`') {
            value += '`';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        std::size_t len = CharLen(t, k);
        value.append(t, k, len);
        k += len;
      }
      cur.off = k;
    } else if (c == '&') {
      ++cur.off;
      literal = false;
    } else {
      // Anything outside a literal is read as a term and concatenated; a term that reads nothing
      // and moves nothing skips one character, so the loop always progresses.
      std::size_t before = cur.off;
      std::string v = ReadTerm(cur);
      value += v;
      if (v.empty() && cur.off == before) cur.off += CharLen(t, cur.off);
      literal = false;
    }
    if (literal) {
      SkipGaps(cur);
      // After a literal, gaps and one joining & are skipped.
      if (cur.ch() == '&' && cur.off < t.size()) ++cur.off;
    }
  }
  LastKind = kTagText;
  return value;
}

// Takes the line number from the marker after the next line break at or after the cursor. Example:
// a cursor inside "print\r\n7:next" gives 7, which is also kept in CurrentLine.
int Interp::LineNumber() {
  if (Cursor.none()) return CurrentLine;
  const std::string& t = *Cursor.text;
  std::size_t k = std::min(Cursor.off, t.size());
  while (k < t.size() && t[k] != '\r' && t[k] != '\n') k += CharLen(t, k);
  // A text without a break after the cursor keeps the last known line.
  if (k >= t.size()) return CurrentLine;
  while (k < t.size() && (t[k] == '\r' || t[k] == '\n')) ++k;
  std::size_t colon = t.find(':', k);
  if (colon == std::string::npos) return CurrentLine;
  std::string_view num = std::string_view(t).substr(k, colon - k);
  // A number of at most nine digits always fits in an int.
  if (num.empty() || num.size() > 9) return CurrentLine;
  int v = 0;
  for (char d : num) {
    if (d < '0' || d > '9') return CurrentLine;
    v = v * 10 + (d - '0');
  }
  CurrentLine = v;
  return CurrentLine;
}

TextPtr Interp::AddProgramText(std::string prepared) {
  TextPtr t = MakeProgramText(std::move(prepared));
  // Texts kept here stay alive for labels and positions, and IncludeFile counts them against its
  // limit.
  ProgramTexts.push_back(t);
  return t;
}

// Reads a program file as text lines: line breaks become CR LF, UTF-8 becomes CP932.
bool ReadProgramFile(const std::string& path, std::string& out);

void Interp::IncludeFile(const std::string& nameArg, const std::string& readFrom) {
  std::string name = Trim(nameArg);
  // ProgramTexts also holds the main program, so at most 49 files can be included.
  constexpr std::size_t kMaxTexts = 50;
  if (ProgramTexts.size() >= kMaxTexts)
    RaisePlain("取り込めるファイルは49個までです。\""_sj + QuoteInMessage(name) + "\"は取り込めません。"_sj);
  std::string text;
  // `readFrom` lets the file be read from another path while messages and label tags use `name`.
  if (!ReadProgramFile(readFrom.empty() ? name : readFrom, text))
    RaiseError("ファイル\"%s\"が、ありません。"_sj, {name});
  PrepareSource(text);
  TextPtr prepared = AddProgramText(std::move(text));
  // Labels are scanned before the text runs, so every label in the file is known at its first
  // sentence.
  ScanLabels(prepared, name);
  RunNested([&] {
    ProgramFile = name;
    Cursor = Pos(prepared, 0);
    CurrentLine = 1;
  });
}

void Interp::RunText(const std::string& source) {
  const std::string savedSource = SourceText, savedFile = ProgramFile;
  const Pos savedCursor = Cursor;  // a failed preparation clears the cursor
  std::string text = source;
  // The nested text is named after the file and the current line, so its errors point at where it
  // was run.
  ProgramFile = ProgramFile + "の"_sj + IntText(CurrentLine) + "行目のもるか"_sj;
  try {
    PrepareSource(text);
    RunNested([&] {
      Cursor = Pos(MakeProgramText(std::move(text)), 0);
      CurrentLine = 1;
    });
  } catch (...) {
    SourceText = savedSource;
    ProgramFile = savedFile;
    // A failed preparation clears the cursor; it is put back unless a stop request has cleared it.
    if (Cursor.none() && !StopRequested) Cursor = savedCursor;
    throw;
  }
  SourceText = savedSource;
  ProgramFile = savedFile;
}

}  // namespace moruka
