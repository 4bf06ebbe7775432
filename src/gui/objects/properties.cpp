// The property reader and writer of GUI objects: the generic part.
//
// Every property is one row of the property table (gui/property_table.h),
// gathered here from the themes. A property name is compared in the
// dictionary's word-name form (the hiragana after a kanji or katakana
// dropped), so クリックした時 and クリック時 are the same property. A kind
// outside a row's kinds gets what the row says: the "設定項目…は未定義です"
// message (A), "設定は、未定義です" (B), 0 or the empty text. Writes of
// mirrored rows also keep the written value in the object's word.
#include "gui/objects/properties.h"

#include <cstdio>
#include <cstdlib>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/objects/property_table.h"

namespace moruka {

namespace {

// The rows by id, gathered once; a theme that leaves an id out or lists it
// twice is a build mistake that stops the first property access.
const std::array<const PropertySpec*, kPropertyCount>& Table() {
  static const auto table = [] {
    std::array<const PropertySpec*, kPropertyCount> t{};
    for (auto theme : {GeometryProperties(), TextProperties(), SelectionProperties(), ItemProperties(),
                       LookProperties(), PictureProperties(), EventProperties(), ObjectProperties()})
      for (const PropertySpec& row : theme) {
        if (t[row.id]) std::fprintf(stderr, "moruka: property %d has two rows\n", row.id), std::abort();
        t[row.id] = &row;
      }
    for (int id = 0; id < kPropertyCount; ++id)
      if (!t[id]) std::fprintf(stderr, "moruka: property %d has no row\n", id), std::abort();
    return t;
  }();
  return table;
}

bool Applies(const Access& a) { return (a.spec->kinds >> a.kind) & 1; }

std::string ReadOutside(Access& a) {
  switch (a.spec->readOutside) {
    case Outside::kZero:
      return Number(0, a.in);
    case Outside::kEmpty:
      return Text(std::string(), a.in);
    default:
      FailA(a);
  }
}

void WriteOutside(Access& a, const std::string& raw) {
  switch (a.spec->writeOutside) {
    case Outside::kNothing:
      return;
    case Outside::kEvalFailA:
      Evaluated(a, raw);
      FailA(a);
    case Outside::kEvalFailB:
      Evaluated(a, raw);
      FailB(a);
    case Outside::kTextFailA:
      AsText(a, raw);
      FailA(a);
    case Outside::kTextFailB:
      AsText(a, raw);
      FailB(a);
    case Outside::kFailB:
      FailB(a);
    default:
      FailA(a);
  }
}

}  // namespace

const PropertySpec* FindProperty(const std::string& name) {
  static const std::vector<std::string> normal = [] {
    std::vector<std::string> v;
    for (const PropertySpec* row : Table()) v.push_back(StripOkurigana(row->name));
    return v;
  }();
  const std::string key = StripOkurigana(Trim(name));
  for (int i = 0; i < kPropertyCount; ++i)
    if (normal[static_cast<std::size_t>(i)] == key) return Table()[static_cast<std::size_t>(i)];
  return nullptr;
}

// The longest property name (as listed, or in its word-name form) that
// text starts with; an ASCII name must not run on into more letters.
std::size_t PropertyNameLength(std::string_view text) {
  static const std::vector<std::string> forms = [] {
    std::vector<std::string> v;
    for (const PropertySpec* row : Table()) {
      v.push_back(row->name);
      v.push_back(StripOkurigana(row->name));
    }
    return v;
  }();
  std::size_t best = 0;
  for (const std::string& f : forms) {
    if (f.size() <= best || text.compare(0, f.size(), f) != 0) continue;
    unsigned char next = f.size() < text.size() ? static_cast<unsigned char>(text[f.size()]) : 0;
    if (static_cast<unsigned char>(f.back()) < 0x80 && (std::isalnum(next) || next == '_')) continue;
    // 値 is no property name inside 値段.
    if (f.size() < text.size() && CharLen(text, f.size()) == 2 && !IsHiraganaAt(text, f.size())) continue;
    best = f.size();
  }
  return best;
}

const PropertySpec& PropertyRow(Prop id) { return *Table()[id]; }

[[noreturn]] void FailA(const Access& a) {
  RaiseError("オブジェクト\"%s\"(\"%s\")の設定項目\"%s\"は未定義です。"_sj,
             {a.node.Name, ObjectKindNames[a.kind], a.property});
}
[[noreturn]] void FailB(const Access& a) { RaiseError("オブジェクト\"%s\"の設定は、未定義です。"_sj, {a.node.Name}); }

void Mirror(Access& a, const std::string& v) {
  if (a.spec->mirrored) a.word.Value = v;
}

std::string Number(long long v, Interp& in) {
  SetLastKind(in, "e");
  return IntText(v);
}
std::string Text(std::string v, Interp& in) {
  SetLastKind(in, "s");
  return v;
}

int IntOr(const std::string& text, int def) {
  std::string t = Trim(text);
  if (t.empty()) return def;
  long double v = TextToNumber(t);
  if (!(v == v)) return def;
  if (v > 2147483647.0L) return 2147483647;
  if (v < -2147483648.0L) return -2147483647 - 1;
  int64_t n;
  if (!ParseIntegerText(t, n) && v == 0 && t != "0" && t[0] != '0') return def;
  return static_cast<int>(v);
}

std::string Evaluated(Access& a, const std::string& raw) { return EvaluateExpression(a.in, raw); }
std::string AsText(Access& a, const std::string& raw) { return EvaluateTerm(a.in, raw); }

bool Is(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

bool IsShip(const TObjNode& n) { return n.ObjNo == 0; }

std::string ReadUndefined(Access& a) {
  Warn(a.in, Fill("\"%s,%s\"は、未定義です。"_sj, {a.node.Name, a.property}));
  return std::string();
}

std::string ReadProperty(Interp& in, const std::string& object, const std::string& property) {
  const std::string name = ObjectNameOf(in, object);
  THashNode* word = nullptr;
  TObjNode& node = ObjectForRead(in, name, &word);
  Access a{in, node, *word, Trim(property), FindProperty(property), node.Control.data(), node.Kind};
  if (!a.spec || !a.w) FailA(a);
  if (a.spec->readOutside != Outside::kCall && !Applies(a)) return ReadOutside(a);
  return a.spec->read(a);
}

void WriteProperty(Interp& in, const std::string& object, const std::string& property, const std::string& value) {
  const std::string name = ObjectNameOf(in, object);
  THashNode* word = FindWord(in, name);
  if (!word || (word->Kind == kObject && word->Id < 0))
    RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  SetSono(in, *word);
  if (word->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
  TObjNode* node = GuiStateOf(in).ObjectAt(word->Id);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  Access a{in, *node, *word, Trim(property), FindProperty(property), node->Control.data(), node->Kind};
  if (!a.spec || !a.w) FailA(a);
  if (!a.spec->write) RaiseError("\"%s\"は、読取専用です。"_sj, {a.property});
  // A failed write leaves the object as it was, its mirrored value included.
  const TValue kept = word->Value;
  try {
    if (a.spec->writeOutside != Outside::kCall && !Applies(a))
      WriteOutside(a, value);
    else
      a.spec->write(a, value);
  } catch (...) {
    word->Value = kept;
    throw;
  }
}

}  // namespace moruka
