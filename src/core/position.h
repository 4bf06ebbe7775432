// Positions into program texts.
//
// A position is a shared, immutable text plus an offset. Program texts,
// copied block bodies and texts run by もるかする are shared pointers, so a
// position kept anywhere (the cursor, run-stack entries, label bodies, the
// error handler's resume point) keeps its text alive and can never dangle.
// Texts may hold NUL bytes: the end of a text is its size, never a NUL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace moruka {

// Where a word read at one position of a text ends, valid while the
// dictionary's epoch (grammar or binding) is the one it was read under.
struct WordCut {
  uint32_t length;
  uint64_t epoch;
};

struct ProgramText;
struct ValuePlan;
struct IfShape;  // core/interp.h
using TextPtr = std::shared_ptr<const ProgramText>;

// How many positions one text remembers at most: a huge script run once
// would otherwise keep a note for every one of its positions.
inline constexpr std::size_t kRememberedPerText = 1 << 16;

// A piece of a text read out at one position (the inside of a group, the
// rest of a sentence), kept as a text of its own, and where reading ended.
struct TextSlice {
  TextPtr text;
  std::size_t end;
};

// What a sentence read at one position is, remembered there: valid under
// the grammar epoch it was read in (that decides where words end and which
// names are callable).
//  - kTerms: the terms it pushes before its verb runs, when every term was
//    read from the text alone (a word, a number, a literal that embeds
//    nothing), and where the last term ended;
//  - kAssignment: "name = value": the name, the value's text, and where
//    reading the value ended;
//  - kTermByTerm: anything else, read term by term.
// A sentence is remembered from its second pass on (ProgramText::seen), so a
// script that runs straight through remembers nothing.
// A name looked up by one place of the program, remembered there: valid
// while neither the name's bindings nor those of its key without okurigana
// changed, and no name got its first binding (THashHi::FindRemembered).
struct FindMemo {
  std::string name;
  const void* byName = nullptr;
  const void* byKey = nullptr;
  uint64_t nameVersion = 0, keyVersion = 0;
  uint64_t names = ~uint64_t{0};
  void* result = nullptr;
};

struct SentencePlan {
  enum Shape : unsigned char { kTermByTerm, kTerms, kAssignment };
  Shape shape = kTermByTerm;
  std::vector<std::string> terms;
  std::string target;
  TextPtr value;
  std::size_t end = 0;
  int steps = 0;  // kTerms: the steps reading the terms one by one takes
  FindMemo verb;  // kTerms: the record the last term named as the verb
  // kTerms: the verb ran in the step that pushed it (もし, a loop word):
  // it runs at once when the terms are pushed again.
  bool verbAtOnce = false;
  uint64_t grammarEpoch = 0;
};

// True when text[start, end) holds no line break: a piece read there may be
// remembered, since reading it again does not move the current line.
inline bool WithinOneLine(const std::string& text, std::size_t start, std::size_t end) {
  return std::string_view(text).substr(start, end - start).find_first_of("\r\n") == std::string_view::npos;
}

// An immutable program text. It also remembers what was read at its
// positions (where words end, the pieces read out), since the same positions
// are read again in every iteration; a piece read out is itself such a text.
struct ProgramText : std::string {
  ProgramText(std::string s, bool remember) : std::string(std::move(s)), rememberCuts(remember) {}
  // Program texts and block bodies are read again and again; texts made for
  // one evaluation are not worth remembering.
  const bool rememberCuts;
  mutable std::unique_ptr<std::unordered_map<uint64_t, WordCut>> cuts;
  mutable std::unique_ptr<std::unordered_map<uint64_t, TextSlice>> slices;
  mutable std::unique_ptr<std::unordered_map<std::size_t, SentencePlan>> sentences;
  // The もし constructs read at their positions (null: seen once).
  mutable std::unique_ptr<std::unordered_map<std::size_t, std::shared_ptr<const IfShape>>> ifShapes;
  // One bit per position: a sentence has started there before.
  mutable std::vector<uint64_t> seen;
  bool SeenAt(std::size_t off) const { return off / 64 < seen.size() && (seen[off / 64] >> (off % 64) & 1); }
  void MarkSeen(std::size_t off) const {
    if (seen.empty()) seen.resize(size() / 64 + 1);
    if (off / 64 < seen.size()) seen[off / 64] |= uint64_t{1} << (off % 64);
  }
  // The last long run without a word delimiter: every position inside it
  // ends where it ends, so words cut from it do not rescan it.
  mutable std::size_t runBegin = 0, runEnd = 0;
  // The text compiled as a term and as an expression (core/plan.cpp), once
  // it has been evaluated so before (`evaluated`: bit 0 term, bit 1 expression).
  mutable std::shared_ptr<ValuePlan> termPlan, expressionPlan;
  mutable unsigned char evaluated = 0;
};

// A text read once (a term, an expression being evaluated).
inline TextPtr MakeText(std::string s) { return std::make_shared<const ProgramText>(std::move(s), false); }
// A program text or a block body, whose positions are read repeatedly.
inline TextPtr MakeProgramText(std::string s) { return std::make_shared<const ProgramText>(std::move(s), true); }

struct Pos {
  TextPtr text;
  std::size_t off = 0;

  Pos() = default;
  Pos(TextPtr t, std::size_t o) : text(std::move(t)), off(o) {}

  bool none() const { return !text; }
  bool atEnd() const { return off >= text->size(); }
  // Byte at off + k, or 0 past the end.
  unsigned char ch(std::size_t k = 0) const {
    std::size_t i = off + k;
    return i < text->size() ? static_cast<unsigned char>((*text)[i]) : 0;
  }
  std::string_view rest() const { return std::string_view(*text).substr(off); }
  bool startsWith(std::string_view s) const { return rest().substr(0, s.size()) == s; }
  // Moves past s when the text continues with it.
  bool skip(std::string_view s) {
    if (!startsWith(s)) return false;
    off += s.size();
    return true;
  }
  std::size_t size() const { return text->size(); }
  bool operator==(const Pos& o) const { return text == o.text && off == o.off; }
};

// The piece read at cur by `read` (which moves cur past it), remembered in
// the text under `kind` so that the next read at the same position is free;
// `keep(start, end)` says whether this reading may be remembered. A text
// that remembers nothing gives a one-time text.
template <typename Read, typename Keep>
TextPtr RememberedSlice(Pos& cur, uint64_t kind, Read read, Keep keep) {
  if (!cur.text->rememberCuts) return MakeText(read());
  auto& slices = cur.text->slices;
  const uint64_t key = static_cast<uint64_t>(cur.off) << 3 | kind;
  if (slices) {
    auto it = slices->find(key);
    if (it != slices->end()) {
      cur.off = it->second.end;
      return it->second.text;
    }
  } else {
    slices = std::make_unique<std::unordered_map<uint64_t, TextSlice>>();
  }
  const std::size_t start = cur.off;
  TextPtr piece = MakeProgramText(read());
  if (slices->size() < kRememberedPerText && keep(start, cur.off)) (*slices)[key] = TextSlice{piece, cur.off};
  return piece;
}

// The text from cur to `end`, remembered at cur under `kind`; cur moves to `end`.
inline TextPtr RememberedPiece(Pos& cur, uint64_t kind, std::size_t end) {
  return RememberedSlice(
      cur, kind,
      [&] {
        std::string piece = cur.text->substr(cur.off, end - cur.off);
        cur.off = end;
        return piece;
      },
      [](std::size_t, std::size_t) { return true; });
}

}  // namespace moruka
