// Reading words: where one word of a sentence ends.
//
// Moruka has no spaces between words: 「こんにちは」と言う, AをBに足して表示.
// A word's span runs to the next delimiter (space, tab, CR, punctuation
// such as " # % & ( ) * + , - / : ; < = > ? \ ^ `). Inside a span, the
// sentence reader cuts as follows:
//   1. a span that names a word (okurigana-normalised lookup), or ends in
//      の時, is one word;
//   2. otherwise the longest prefix that names a word, followed by an ending
//      (a particle, 回, の時, an ending of a word's argument pattern such as
//      番目の or 秒後に, or て after a command or label), is taken with that
//      ending, provided the ending is followed by a non-hiragana character,
//      a word (それ), or the end of the span;
//   3. otherwise the span is cut after its first particle (longest match)
//      that is followed the same way;
//   4. otherwise the whole span is one word.
// After a literal, number or group only the longest ending there is read.
// The term reader (values inside terms and expressions) cuts only after
// "Xの" where X names a word, for member access; a span such as Aが5以上 is
// one word there.
#include <algorithm>
#include <array>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"

namespace moruka {

bool IsGapChar(unsigned char c) { return c == '\t' || c == ' ' || c == ',' || c == 0xA4; }

namespace {
// The bytes that end a word, as a table: the span scan is the reader's
// innermost loop.
constexpr std::array<bool, 256> kWordDelimiters = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\t\r\n \"#%&()*+,-/:;<=>?\\^`\xA4")) table[c] = true;
  return table;
}();
}  // namespace

bool IsWordDelimiter(unsigned char c) { return kWordDelimiters[c]; }

bool IsOperatorChar(unsigned char c) {
  switch (c) {
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

void Interp::SkipGaps(Pos& cur) const {
  while (cur.off < cur.size() && IsGapChar(cur.ch())) ++cur.off;
}

void Interp::SkipTabsSpaces(Pos& cur) const {
  while (cur.off < cur.size() && (cur.ch() == ' ' || cur.ch() == '\t')) ++cur.off;
}

namespace {

const std::vector<std::string>& Particles() {
  static const std::vector<std::string> list = {"の中で"_sj, "として"_sj, "から"_sj, "まで"_sj, "を"_sj, "に"_sj,
                                                "で"_sj,     "と"_sj,     "が"_sj,   "は"_sj,   "へ"_sj, "の"_sj};
  return list;
}

// The span a delimiter-only reader takes at cur (after tabs and spaces).
std::string_view SpanAt(const Pos& cur) {
  const ProgramText& t = *cur.text;
  std::size_t k = cur.off;
  if (k >= t.runBegin && k < t.runEnd) {
    k = t.runEnd;
  } else {
    while (k < t.size() && !kWordDelimiters[static_cast<unsigned char>(t[k])]) k += CharLen(t, k);
    if (k - cur.off > 256) {
      t.runBegin = cur.off;
      t.runEnd = k;
    }
  }
  return std::string_view(t).substr(cur.off, k - cur.off);
}

// True when position i of s is the end or a non-hiragana character.
bool BoundaryAt(std::string_view s, std::size_t i) { return i >= s.size() || !IsHiraganaAt(s, i); }

}  // namespace

const std::vector<std::string>& Interp::Endings() const { return endings_; }

void Interp::SetEndings(const std::vector<std::string>& patternItems, const std::vector<std::string>& verbEndings) {
  ++endingsVersion_;
  verbEndings_ = verbEndings;
  std::vector<std::string> all = Particles();
  all.push_back("回"_sj);
  all.push_back("の時"_sj);
  for (const std::string& e : patternItems)
    if (!e.empty()) all.push_back(e);
  std::sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  all.erase(std::unique(all.begin(), all.end()), all.end());
  endings_ = std::move(all);
  // Index by the first character, longest first, so a test at one position
  // looks only at the endings that can start there.
  endingIndex_.clear();
  for (const std::string& e : endings_) endingIndex_[FirstCharKey(e, 0)].push_back(e);
}

unsigned Interp::FirstCharKey(std::string_view s, std::size_t i) {
  return CharLen(s, i) == 2 ? DoubleCode(s, i) : static_cast<unsigned char>(s[i]);
}

// True when a word may begin at position i of s: the end, a character that is
// not hiragana, or the start of a word that begins with hiragana (それ).
bool Interp::WordMayStartAt(std::string_view s, std::size_t i) const {
  if (BoundaryAt(s, i)) return true;
  // No name is longer than the longest in the dictionary (okurigana aside):
  // so a long line is read in time linear in its length, not cubic.
  const std::size_t longest = Words.MaxNameLength() + 32;
  for (std::size_t end = std::min(s.size(), i + longest); end > i;) {
    if (SpanNamesWord(s.substr(i, end - i))) return true;
    std::size_t prev = i;
    for (std::size_t k = i; k < end; k += CharLen(s, k)) prev = k;
    end = prev;
  }
  return false;
}

std::size_t Interp::EndingAt(std::string_view s, std::size_t i, bool needBoundary) const {
  if (i >= s.size()) return 0;
  auto it = endingIndex_.find(FirstCharKey(s, i));
  if (it == endingIndex_.end()) return 0;
  for (const std::string& e : it->second) {
    if (s.compare(i, e.size(), e) == 0 && (!needBoundary || WordMayStartAt(s, i + e.size()))) return e.size();
  }
  return 0;
}

std::string Interp::ReadSpan(Pos& cur) {
  SkipTabsSpaces(cur);
  std::string_view span = SpanAt(cur);
  cur.off += span.size();
  return std::string(span);
}

// What a cut at a position is for: the sentence reader's word, the term
// reader's word, an ending.
enum CutKind : uint64_t { kCutWord = 0, kCutTerm = 1, kCutEnding = 2 };

// The length of the piece at cur, from the text's memory when what decides
// it (the dictionary, the endings) has not changed since it was read there.
template <typename Cut>
static std::size_t CachedCut(const Pos& cur, CutKind kind, uint64_t epoch, Cut cut) {
  if (!cur.text->rememberCuts) return cut();
  auto& cuts = cur.text->cuts;
  const uint64_t key = (static_cast<uint64_t>(cur.off) << 2) | kind;
  if (cuts) {
    auto it = cuts->find(key);
    if (it != cuts->end() && it->second.epoch == epoch) return it->second.length;
  } else {
    cuts = std::make_unique<std::unordered_map<uint64_t, WordCut>>();
  }
  std::size_t n = cut();
  if (cuts->size() < kRememberedPerText) (*cuts)[key] = WordCut{static_cast<uint32_t>(n), epoch};
  return n;
}

// True when the whole span names a word: as written, or without its
// okurigana for a word that is called (足して is 足す; 行はそれ is not 行).
bool Interp::SpanNamesWord(std::string_view span) const {
  // Longer than any name with its okurigana: no lookup (a long run without a
  // break would otherwise be hashed whole for every word read in it).
  if (span.size() > Words.MaxNameLength() + 64) return false;
  THashNode* w = Words.Find(span, true);
  if (!w) return false;
  if (w->Kind == kCommand || w->Kind == kLabel || w->Kind == kDllFunction || w->Name.size() == span.size()) return true;
  return Words.Find(span, false) != nullptr;
}

std::string Interp::ReadWord(Pos& cur) {
  SkipTabsSpaces(cur);
  std::size_t take = CachedCut(cur, kCutWord, Words.GrammarEpoch(), [&] {
    std::string_view span = SpanAt(cur);
    if (span.empty() || SpanNamesWord(span) || EndsWith(span, "の時"_sj)) return span.size();
    if (std::size_t n = VerbEndingSpan(span, Pos(cur.text, cur.off + span.size()))) return n;
    return CutSentenceWord(span);
  });
  std::string w = cur.text->substr(cur.off, take);
  cur.off += take;
  return w;
}

// A span ending in a pattern ending that holds a verb (時報へ飛ぶ) is one
// argument when the sentence goes on after it with "、" or ",".
std::size_t Interp::VerbEndingSpan(std::string_view span, const Pos& after) const {
  Pos look = after;
  SkipTabsSpaces(look);
  if (!look.startsWith(",") && !look.startsWith("、"_sj)) return 0;
  for (const std::string& e : verbEndings_)
    if (span.size() > e.size() && EndsWith(span, e)) return span.size();
  return 0;
}

// "Xの" followed by a property name of the object X, or a property name
// right after such a term: the name is one word, with the particle after it.
std::size_t Interp::PropertyCut(std::string_view span) const {
  if (!Objects) return 0;
  auto isObject = [&](std::string_view name) {
    THashNode* w = Words.Find(name, false);
    return w && w->Kind == kObject;
  };
  // An object's name is no longer than the dictionary's longest.
  const std::size_t limit = std::min(span.size(), Words.MaxNameLength() + 1);
  for (std::size_t i = 0; i < limit; i += CharLen(span, i)) {
    if (i > 0 && span.compare(i, 2, "の"_sj) == 0 && isObject(span.substr(0, i)) &&
        Objects->PropertyNameAt(span.substr(i + 2)))
      return i + 2;
  }
  if (ArgStack.empty() || !EndsWith(ArgStack.back(), "の"_sj)) return 0;
  const std::string& top = ArgStack.back();
  if (!isObject(std::string_view(top).substr(0, top.size() - 2))) return 0;
  std::size_t n = Objects->PropertyNameAt(span);
  if (!n) return 0;
  if (span.compare(n, 2, "は"_sj) == 0) return n + 2;
  return n + EndingAt(span, n, false);
}

std::size_t Interp::CutSentenceWord(std::string_view span) const {
  if (std::size_t n = PropertyCut(span)) return n;
  // もし directly followed by its condition.
  if (span.size() > 4 && span.substr(0, 4) == "もし"_sj && !IsHiraganaAt(span, 4)) return 4;
  // Longest prefix naming a word, followed by an ending. No name is longer
  // than the dictionary's longest (with room for okurigana), so only the
  // start of a long run is tried: a line reads in time linear in its length.
  const std::size_t limit = std::min(span.size(), Words.MaxNameLength() + 64);
  std::vector<std::size_t> bounds;
  for (std::size_t i = 0; i < limit; i += CharLen(span, i)) bounds.push_back(i);
  for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
    std::size_t i = *it;
    if (i == 0) break;
    std::size_t elen = EndingAt(span, i, true);
    bool te = span.compare(i, 2, "て"_sj) == 0 && WordMayStartAt(span, i + 2);
    if (!elen && !te) continue;
    if (!SpanNamesWord(span.substr(0, i))) continue;
    THashNode* w = Words.Find(span.substr(0, i), true);
    if (elen) return i + elen;
    if (w->Kind == kCommand || w->Kind == kLabel || w->Kind == kDllFunction) return i + 2;
  }
  // The first particle followed by a non-hiragana character.
  for (std::size_t i = span.empty() ? 0 : CharLen(span, 0); i < span.size(); i += CharLen(span, i)) {
    for (const std::string& p : Particles()) {
      if (span.compare(i, p.size(), p) == 0 && WordMayStartAt(span, i + p.size())) return i + p.size();
    }
  }
  return span.size();
}

std::string Interp::ReadWordTerm(Pos& cur) {
  SkipTabsSpaces(cur);
  std::size_t take = CachedCut(cur, kCutTerm, Words.GrammarEpoch(), [&] {
    std::string_view span = SpanAt(cur);
    if (span.empty() || SpanNamesWord(span)) return span.size();
    // Longest "Xの" where X names a word: member access.
    std::size_t best = 0;
    for (std::size_t i = 0; i < span.size(); i += CharLen(span, i)) {
      if (i > 0 && span.compare(i, 2, "の"_sj) == 0 && Words.Find(span.substr(0, i), false)) best = i + 2;
    }
    return best ? best : span.size();
  });
  std::string w = cur.text->substr(cur.off, take);
  cur.off += take;
  return w;
}

std::string Interp::ReadParticle(Pos& cur) {
  SkipTabsSpaces(cur);
  if (cur.ch() != '&' || cur.atEnd()) return ReadEnding(cur);
  std::string out;
  while (!cur.atEnd() && cur.ch() == '&') {
    ++cur.off;
    SkipGaps(cur);
    if (cur.ch() == '\r' || cur.ch() == '\n') ConsumeLineBreak(cur);
    unsigned char c = cur.ch();
    if (IsLiteralStart(c, cur.ch(1))) {
      std::string v = ReadTerm(cur);
      out += "&" + QuoteValue(v);
      SkipTabsSpaces(cur);
      if (cur.ch() != '&') out += ReadEnding(cur);
    } else {
      out += "&" + ReadWord(cur);
      // A function call in the chain keeps its arguments: 「a」&文字(13)&「b」.
      if (!cur.atEnd() && cur.ch() == '(') out += "(" + ReadParenGroup(cur) + ")";
    }
    SkipTabsSpaces(cur);
  }
  return out;
}

std::string Interp::ReadEnding(Pos& cur) {
  SkipTabsSpaces(cur);
  std::size_t n = CachedCut(cur, kCutEnding, endingsVersion_, [&] {
    std::string_view span = SpanAt(cur);
    // A case such as 10以上の時 keeps its whole ending.
    return EndsWith(span, "の時"_sj) ? span.size() : EndingAt(span, 0, false);
  });
  std::string e = cur.text->substr(cur.off, n);
  cur.off += n;
  return e;
}

void Interp::ConsumeLineBreak(Pos& cur) {
  // A line break and the line marker after it. The marker holds the number of
  // the line that ended, so the line now starting is one more.
  const std::string& t = *cur.text;
  while (cur.off < t.size() && (t[cur.off] == '\r' || t[cur.off] == '\n')) ++cur.off;
  SkipTabsSpaces(cur);
  if (cur.off < t.size() && t[cur.off] >= '0' && t[cur.off] <= '9') {
    int v = 0;
    std::size_t k = cur.off;
    while (k < t.size() && t[k] != ':') {
      if (t[k] >= '0' && t[k] <= '9' && v < 100000000) v = v * 10 + (t[k] - '0');
      ++k;
    }
    CurrentLine = v + 1;
    cur.off = k < t.size() ? k + 1 : k;
  } else {
    CurrentLine = -1;
  }
}

}  // namespace moruka
