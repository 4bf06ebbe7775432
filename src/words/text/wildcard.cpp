// Wildcard patterns: reading a pattern into elements, and a backtracking
// matcher whose only choice points are the "*" elements. Each "*" remembers
// the smallest subject position from which all its trials failed, so a
// position is never retried for the same "*": the work is O(pattern x text).
#include "words/text/wildcard.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/sjis.h"
#include "base/sjis_literal.h"

namespace moruka {

enum class WKind : std::uint8_t { Char, Question, Asterisk, Number, Class, Repeat, Alt, From, To };

struct WildElem {
  WKind kind = WKind::Char;
  std::string text;                                   // Char: the character
  bool negate = false;                                // Class, Repeat, Alt
  bool plus = false;                                  // Repeat: one or more
  std::vector<std::pair<unsigned, unsigned>> ranges;  // Class, Repeat: inclusive code ranges
  std::vector<std::string> words;                     // Alt: in trial order
  bool hasStop = false;                               // Repeat: a stop character follows
  std::string stop;
};

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

unsigned CodeAt(std::string_view s, std::size_t i, std::size_t len) {
  return len == 2 ? (static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1])
                  : static_cast<unsigned char>(s[i]);
}

bool InRanges(const WildElem& e, unsigned code) {
  for (const auto& r : e.ranges)
    if (code >= r.first && code <= r.second) return true;
  return false;
}

// Reads the inside of "[...]" (without the brackets) into e.
void ReadBracket(std::string_view body, WildElem& e) {
  std::size_t i = 0;
  if (i < body.size() && body[i] == '!') {
    e.negate = true;
    ++i;
  }
  e.kind = WKind::Class;
  if (i < body.size() && (body[i] == '*' || body[i] == '+' || body[i] == '=')) {
    char mode = body[i++];
    if (mode == '=') {
      e.kind = WKind::Alt;
      std::vector<std::string> words;
      std::size_t start = i;
      for (;;) {
        if (i >= body.size() || body[i] == '|') {
          words.emplace_back(body.substr(start, i - start));
          if (i >= body.size()) break;
          start = ++i;
        } else {
          i += CharLen(body, i);
        }
      }
      // Reordered once: for each i, the first shortest word after position i
      // (or word i itself when none follows) is moved to the front.
      const std::size_t n = words.size();
      for (std::size_t k = 0; k < n; ++k) {
        std::size_t pick = k;
        for (std::size_t j = k + 1; j < n; ++j)
          if (pick == k || words[j].size() < words[pick].size()) pick = j;
        std::string w = std::move(words[pick]);
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(pick));
        words.insert(words.begin(), std::move(w));
      }
      e.words = std::move(words);
      return;
    }
    e.kind = WKind::Repeat;
    e.plus = mode == '+';
  }
  // Members: characters and ranges "x-y" (either order).
  auto readMember = [&](unsigned& lo, unsigned& hi) {
    if (body[i] == '\\') {
      char c = i + 1 < body.size() ? body[i + 1] : '\0';
      if (c == 't') {
        lo = hi = '\t';
      } else if (c == 'n') {
        lo = '\n';
        hi = '\r';
      } else {
        throw EWildcard("ワイルドカードの[ ]中で\\記号を使うときは、\\t,\\nしか許されていません。"_sj);
      }
      i += 2;
      return;
    }
    std::size_t len = CharLen(body, i);
    lo = hi = CodeAt(body, i, len);
    i += len;
  };
  while (i < body.size()) {
    unsigned lo, hi;
    readMember(lo, hi);
    if (i + 1 < body.size() && body[i] == '-' && lo == hi) {
      ++i;
      unsigned lo2, hi2;
      readMember(lo2, hi2);
      unsigned a = std::min(lo, lo2), b = std::max(hi, hi2);
      e.ranges.emplace_back(a, b);
    } else {
      e.ranges.emplace_back(lo, hi);
    }
  }
}

void ReadPattern(std::string_view p, std::vector<WildElem>& out) {
  std::size_t i = 0;
  while (i < p.size()) {
    unsigned char c = p[i];
    WildElem e;
    switch (c) {
      case '?':
        e.kind = WKind::Question;
        ++i;
        break;
      case '*':
        ++i;
        // "**" is the same as "*".
        if (!out.empty() && out.back().kind == WKind::Asterisk) continue;
        e.kind = WKind::Asterisk;
        break;
      case '#':
        e.kind = WKind::Number;
        ++i;
        break;
      case '(':
        e.kind = WKind::From;
        ++i;
        break;
      case ')':
        e.kind = WKind::To;
        ++i;
        break;
      case '[': {
        // The bracket ends at the next "]" (character-aware); an unclosed
        // "[" is a plain character.
        std::size_t j = i + 1;
        while (j < p.size() && p[j] != ']') j += CharLen(p, j);
        if (j >= p.size()) {
          e.text = "[";
          ++i;
          break;
        }
        ReadBracket(p.substr(i + 1, j - i - 1), e);
        i = j + 1;
        break;
      }
      case '\\': {
        if (i + 1 >= p.size()) {
          e.text = "\\";
          ++i;
          break;
        }
        char n = p[i + 1];
        if (n == 't') {
          e.text = "\t";
          i += 2;
        } else if (n == 'n') {
          e.text = "\r";
          out.push_back(e);
          e.text = "\n";
          i += 2;
        } else {
          std::size_t len = CharLen(p, i + 1);
          e.text = std::string(p.substr(i + 1, len));
          i += 1 + len;
        }
        break;
      }
      default: {
        std::size_t len = CharLen(p, i);
        e.text = std::string(p.substr(i, len));
        i += len;
        break;
      }
    }
    out.push_back(std::move(e));
  }
  // A repetition needs a plain stop character after it (one "(" or ")" may
  // stand between); at the end of the pattern it runs without one.
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k].kind != WKind::Repeat) continue;
    std::size_t n = k + 1;
    if (n < out.size() && (out[n].kind == WKind::From || out[n].kind == WKind::To)) ++n;
    if (n >= out.size()) continue;
    if (out[n].kind != WKind::Char)
      throw EWildcard("ワイルドカード[*...]に続けてワイルドカードを書くことは出来ません。"_sj);
    out[k].hasStop = true;
    out[k].stop = out[n].text;
  }
}

// One matching run over a subject.
class Matcher {
 public:
  Matcher(const std::vector<WildElem>& elems, std::string_view s, bool anchored)
      : e_(elems), s_(s), anchored_(anchored), failFrom_(elems.size(), kNone) {}

  bool Run(std::size_t& endPos) {
    std::size_t pi = 0, si = 0, cs = 0;
    for (;;) {
      std::size_t star = kNone;
      bool ok = Segment(pi, si, cs, star);
      if (ok && star == kNone) {
        endPos = si;
        return true;
      }
      if (ok) {
        // A choice point: try the rest after the "*" at si, then further on.
        if (si < failFrom_[star]) {
          frames_.push_back({star, si, si, caps_.size(), cs});
          pi = star + 1;
          continue;
        }
      }
      // Backtrack to the newest "*" with positions left.
      bool resumed = false;
      while (!frames_.empty()) {
        Frame& f = frames_.back();
        caps_.resize(f.caps);
        if (f.pos < s_.size()) {
          f.pos += CharLen(s_, f.pos);
          if (f.pos < failFrom_[f.star]) {
            pi = f.star + 1;
            si = f.pos;
            cs = f.capStart;
            resumed = true;
            break;
          }
        }
        failFrom_[f.star] = std::min(failFrom_[f.star], f.from);
        frames_.pop_back();
      }
      if (!resumed) return false;
    }
  }

  std::vector<std::string> TakeCaptures() {
    std::vector<std::string> out;
    out.reserve(caps_.size());
    for (auto& c : caps_) out.emplace_back(s_.substr(c.first, c.second - c.first));
    return out;
  }

 private:
  struct Frame {
    std::size_t star, from, pos, caps, capStart;
  };

  // Applies the deterministic elements from pi. Returns false on failure;
  // true with star = kNone at the pattern's end (a match), or true with star
  // set to the index of a "*" that needs trials.
  bool Segment(std::size_t& pi, std::size_t& si, std::size_t& cs, std::size_t& star) {
    const std::size_t n = s_.size();
    for (; pi < e_.size(); ++pi) {
      const WildElem& e = e_[pi];
      switch (e.kind) {
        case WKind::Char: {
          if (si >= n) return false;
          std::size_t len = CharLen(s_, si);
          if (len != e.text.size() || s_.compare(si, len, e.text) != 0) return false;
          si += len;
          break;
        }
        case WKind::Question:
          if (si < n) si += CharLen(s_, si);
          break;
        case WKind::Number: {
          if (si >= n) return false;
          unsigned char c = s_[si];
          if (c < '0' || c > '9') return false;
          si += 1;
          break;
        }
        case WKind::From:
          cs = si;
          break;
        case WKind::To:
          caps_.emplace_back(std::min(cs, si), si);
          break;
        case WKind::Asterisk: {
          bool last = pi + 1 == e_.size();
          bool closeOnly = pi + 2 == e_.size() && e_[pi + 1].kind == WKind::To;
          if (last || closeOnly) {
            si = n;
            break;
          }
          star = pi;
          return true;
        }
        case WKind::Class: {
          if (si >= n) return false;
          std::size_t len = CharLen(s_, si);
          if (InRanges(e, CodeAt(s_, si, len)) == e.negate) return false;
          si += len;
          break;
        }
        case WKind::Repeat: {
          bool any = false;
          si = RepeatEnd(pi, si, any);
          if (e.plus && !any) return false;
          break;
        }
        case WKind::Alt: {
          // The first word found at the cursor; a word never ends inside a
          // double-byte character of the subject.
          std::size_t hit = kNone;
          for (const std::string& w : e.words) {
            if (s_.compare(si, w.size(), w) != 0) continue;
            std::size_t end = si;
            while (end < si + w.size()) end += CharLen(s_, end);
            if (end != si + w.size()) continue;
            hit = w.size();
            break;
          }
          if (e.negate) {
            if (hit != kNone || si >= n) return false;
            si += CharLen(s_, si);
          } else {
            if (hit == kNone) return false;
            si += hit;
          }
          break;
        }
      }
    }
    star = kNone;
    return !anchored_ || si == n;
  }

  bool InClass(const WildElem& e, std::size_t i, std::size_t len) const {
    return InRanges(e, CodeAt(s_, i, len)) != e.negate;
  }

  // End of a repetition run starting at si: class characters are consumed
  // up to the stop character (not consumed) or through the first character
  // outside the class. `any` tells that the first character belonged to the
  // class. Inside "*" trials the ends are remembered per element, so the
  // repeated trials cost nothing more.
  std::size_t RepeatEnd(std::size_t pi, std::size_t si, bool& any) {
    const WildElem& e = e_[pi];
    const std::size_t n = s_.size();
    auto stopAt = [&](std::size_t i) {
      return e.hasStop && CharLen(s_, i) == e.stop.size() && s_.compare(i, e.stop.size(), e.stop) == 0;
    };
    any = si < n && !stopAt(si) && InClass(e, si, CharLen(s_, si));
    std::vector<std::size_t>* memo = nullptr;
    if (!frames_.empty()) {
      memo = &repeatMemo_[pi];
      if (memo->empty()) memo->assign(n + 1, kNone);
      if ((*memo)[si] != kNone) return (*memo)[si];
    }
    std::size_t i = si, end = n;
    while (i < n) {
      if (memo && (*memo)[i] != kNone) {
        end = (*memo)[i];
        break;
      }
      if (stopAt(i)) {
        end = i;
        break;
      }
      std::size_t len = CharLen(s_, i);
      if (!InClass(e, i, len)) {
        end = i + len;
        break;
      }
      i += len;
    }
    if (memo) {
      for (std::size_t k = si; k < i; k += CharLen(s_, k)) (*memo)[k] = end;
      (*memo)[i] = end;
    }
    return end;
  }

  const std::vector<WildElem>& e_;
  std::string_view s_;
  bool anchored_;
  std::vector<std::size_t> failFrom_;
  std::vector<Frame> frames_;
  std::vector<std::pair<std::size_t, std::size_t>> caps_;
  struct MemoMap {
    std::vector<std::vector<std::size_t>> v;
    std::vector<std::size_t>& operator[](std::size_t k) {
      if (v.size() <= k) v.resize(k + 1);
      return v[k];
    }
  } repeatMemo_;
};

}  // namespace

WildPattern::WildPattern(std::string_view pattern) { ReadPattern(pattern, elems_); }
WildPattern::~WildPattern() = default;
WildPattern::WildPattern(WildPattern&&) noexcept = default;
WildPattern& WildPattern::operator=(WildPattern&&) noexcept = default;

bool WildPattern::Match(std::string_view text) const {
  Matcher m(elems_, text, true);
  std::size_t end = 0;
  return m.Run(end);
}

bool WildPattern::MatchPrefix(std::string_view text, std::size_t& prefixLen, std::vector<std::string>* captures) const {
  Matcher m(elems_, text, false);
  std::size_t end = 0;
  if (!m.Run(end)) return false;
  prefixLen = end;
  if (captures) *captures = m.TakeCaptures();
  return true;
}

bool WildMatch(std::string_view text, std::string_view pattern) { return WildPattern(pattern).Match(text); }

bool WildCut(std::string_view pattern, std::string_view text, std::string& prefix, std::string& rest,
             std::vector<std::string>& captures) {
  captures.clear();
  WildPattern p(pattern);
  std::size_t len = 0;
  if (!p.MatchPrefix(text, len, &captures)) {
    prefix.clear();
    rest.assign(text);
    return false;
  }
  prefix.assign(text.substr(0, len));
  rest.assign(text.substr(len));
  return true;
}

}  // namespace moruka
