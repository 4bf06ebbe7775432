// Wildcards and regular expressions: マッチ cuts a wildcard match off a
// variable; the regular-expression words match, split, substitute and
// transliterate through our front end (words/regex_front.h) and leave a
// count in マッチ数.
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/dictionary.h"
#include "core/word_api.h"
#include "words/text/regex_front.h"
#include "words/text/wildcard.h"
#include "words/word_families.h"

namespace moruka {

namespace {

// Joins result lines: the regex words put it after every piece, including the last, while マッチ puts
// it before each capture.
constexpr std::string_view kCrLf = "\r\n";
// Passed as the limit to RegexSplit, so at most 1000 pieces come back and the last one holds the
// rest of the text.
constexpr std::size_t kSplitLimit = 1000;

// Finds or creates マッチ数, writes n as text and sets the number tag again, so an earlier text tag on
// the variable does not stay.
void SetMatchCount(Interp& in, long long n) {
  THashNode& v = FindOrCreateVariable(in, "マッチ数"_sj, kTagNumber);
  v.Value = IntText(n);
  v.Tag = kTagNumber;
}

// The text argument of マッチ: a variable named by the source text (written
// back unless it is それ), or the argument's value.
void WildcardMatch(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string pattern = a.Text(1);
  std::string raw = a.Raw(0);
  // An empty raw argument skips the lookup, and a word that is found but is not a variable is
  // dropped, so the argument's evaluated value is matched instead.
  THashNode* var = raw.empty() ? nullptr : FindWord(in, raw);
  if (var && var->Kind != kVariable) var = nullptr;
  std::string text = var ? var->Value : EvaluateTerm(in, raw);
  // Only an evaluated argument that comes out empty is an error; a variable holding empty text is
  // accepted.
  if (!var && text.empty()) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)});
  // An empty pattern gives an empty result and leaves the variable's value as it was.
  if (pattern.empty()) {
    SetResultText(in, std::string());
    return;
  }
  std::string prefix, rest;
  std::vector<std::string> captures;
  try {
    WildCut(pattern, text, prefix, rest, captures);
  } catch (const EWildcard& e) {
    RaiseError("マッチでエラー。"_sj + EmbeddedMessage(e.message()));
  }
  // For example, prefix "ab" with captures "x" and "y" gives "ab\r\nx\r\ny" before Trim.
  std::string out = prefix;
  for (const std::string& c : captures) {
    out.append(kCrLf);
    out += c;
  }
  // The remainder goes back only into a real variable that is not それ; an evaluated argument has
  // nowhere to be written.
  if (var && var != (&Sore(in))) var->Value = std::move(rest);
  SetResultText(in, Trim(out));
}

// Shared by every regex word: an ERegex becomes a runtime error that names the word and embeds the
// front end's message.
[[noreturn]] void RegexError(Interp& in, const THashNode& w, const ERegex& e) {
  RaiseError(Fill("\"%s\"で、Bregexp.dllのエラー。"_sj, {QuoteInMessage(WordName(in, w))}) +
             EmbeddedMessage(e.message()));
}

void RegexMatchWord(Interp& in, THashNode& w) {
  Args a(in, w);
  // Argument 1 is the expression and argument 0 is the subject, in this word and the three after
  // it.
  std::string expr = a.Text(1);
  std::string subject = a.Text(0);
  RegexMatch m;
  try {
    m = RegexMatchText(expr, subject);
  } catch (const ERegex& e) {
    RegexError(in, w, e);
  }
  std::string out;
  for (const std::string& t : m.texts) {
    out += t;
    out.append(kCrLf);
  }
  SetResultText(in, std::move(out));
  // Counts texts, not matches: with g, two matches of a one-group pattern give 4; no match gives
  // 0.
  SetMatchCount(in, m.matched ? static_cast<long long>(m.texts.size()) : 0);
}

void RegexSplitWord(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string expr = a.Text(1);
  std::string subject = a.Text(0);
  std::vector<std::string> pieces;
  try {
    pieces = RegexSplit(expr, subject, kSplitLimit);
  } catch (const ERegex& e) {
    RegexError(in, w, e);
  }
  std::string out;
  for (const std::string& p : pieces) {
    out += p;
    out.append(kCrLf);
  }
  SetResultText(in, std::move(out));
  // An empty subject gives no pieces, so both the result and マッチ数 are empty and 0.
  SetMatchCount(in, static_cast<long long>(pieces.size()));
}

void RegexReplaceWord(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string expr = a.Text(1);
  std::string subject = a.Text(0);
  std::string out;
  int groups = 0;
  std::size_t n = 0;
  try {
    n = RegexSubstitute(expr, subject, out, groups);
  } catch (const ERegex& e) {
    RegexError(in, w, e);
  }
  SetResultText(in, std::move(out));
  // Any number of replacements gives the same count, the pattern's groups plus one; no replacement
  // gives 0.
  SetMatchCount(in, n > 0 ? groups + 1 : 0);
}

void RegexTranslateWord(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string expr = a.Text(1);
  std::string subject = a.Text(0);
  std::string out;
  try {
    out = RegexTranslate(expr, subject);
  } catch (const ERegex& e) {
    RegexError(in, w, e);
  }
  SetResultText(in, std::move(out));
  // Transliteration has no match count, so マッチ数 is always reset to 0.
  SetMatchCount(in, 0);
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"マッチ"_sj, WildcardMatch},
    {"正規表現マッチ"_sj, RegexMatchWord},
    {"正規表現区切る"_sj, RegexSplitWord},
    {"正規表現置換"_sj, RegexReplaceWord},
    {"正規表現入換"_sj, RegexTranslateWord},
};
}  // namespace

const WordFamily kPatternFamily{"patterns", kWords, kNoState, kComputeOnly};

}  // namespace moruka
