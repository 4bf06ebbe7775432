// Term evaluation: literals, numbers, groups, words, member access "XのY",
// the CSV index "A#r#c", and "&" chains. Every reader sets LastKind.
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/interp.h"

namespace moruka {

std::string Interp::QuoteValue(std::string_view v) {
  std::string out;
  out.reserve(v.size() + 2);
  out += '`';
  for (std::size_t i = 0; i < v.size();) {
    std::size_t len = CharLen(v, i);
    if (len == 1 && v[i] == '`') out += '`';
    out.append(v.substr(i, len));
    i += len;
  }
  out += '`';
  return out;
}

// The terms met most often, read without the general reader: a quoted
// value, a whole number, a variable's name. Each gives exactly what the
// reader would give; anything else returns false.
bool Interp::QuickTerm(std::string_view term, std::string& value) {
  const unsigned char first = static_cast<unsigned char>(term[0]);
  if (first == '`') {
    if (term.size() < 2 || term.back() != '`') return false;
    std::string_view inner = term.substr(1, term.size() - 2);
    for (std::size_t i = 0; i < inner.size(); i += CharLen(inner, i))
      if (inner[i] == '`') return false;
    value.assign(inner);
    LastKind = kTagText;
    return true;
  }
  if (first >= '0' && first <= '9') {
    for (char c : term)
      if (c < '0' || c > '9') return false;
    value.assign(term);
    LastKind = kTagNumber;
    return true;
  }
  THashNode* r = PlainVariable(term);
  if (!r) return false;
  value = r->Value;
  LastKind = r->Tag;
  return true;
}

// The variable a term is the plain name of (no literal, number, operator or
// member access in it), or null.
THashNode* Interp::PlainVariable(std::string_view term) const {
  if (term.empty()) return nullptr;
  const unsigned char first = static_cast<unsigned char>(term[0]);
  if (first == '`' || (first >= '0' && first <= '9')) return nullptr;
  if (first < 0x80 && IsWordDelimiter(first)) return nullptr;
  for (std::size_t i = 0; i < term.size(); i += CharLen(term, i))
    if (IsWordDelimiter(static_cast<unsigned char>(term[i]))) return nullptr;
  if (term.size() > 2 && term.substr(term.size() - 2) == "の"_sj) return nullptr;  // may be member access
  THashNode* r = Words.Find(term, false);
  return r && r->Kind == kVariable ? r : nullptr;
}

std::string Interp::EvaluateTerm(std::string_view term) {
  if (term.empty()) {
    LastKind = kTagText;
    return std::string();
  }
  if (std::string quick; QuickTerm(term, quick)) return quick;
  return EvaluateTermOn(MakeText(std::string(term)));
}

// A term held in a text of its own (a piece of the program read out once).
std::string Interp::EvaluateTermText(const TextPtr& text) {
  if (std::string planned; text->rememberCuts && PlannedValue(text, true, planned)) return planned;
  return EvaluateTermUnplanned(text);
}

std::string Interp::EvaluateTermUnplanned(const TextPtr& text) {
  if (text->empty()) {
    LastKind = kTagText;
    return std::string();
  }
  if (std::string quick; QuickTerm(*text, quick)) return quick;
  return EvaluateTermOn(text);
}

std::string Interp::EvaluateTermOn(const TextPtr& text) {
  DepthGuard guard(*this);
  Pos cur(text, 0);
  SkipGaps(cur);
  std::string value = ReadTerm(cur);
  while (!cur.atEnd()) {
    SkipGaps(cur);
    if (cur.atEnd()) break;
    unsigned char c = cur.ch();
    if (c == '&' && cur.ch(1) != '&') {
      ++cur.off;
      SkipGaps(cur);
      if (cur.ch() == '\r' || cur.ch() == '\n') ConsumeLineBreak(cur);
      std::string more = ReadTerm(cur);
      value += more;
      LastKind = kTagText;
    } else if (IsOperatorChar(c)) {
      // The first operator hands the rest to the expression evaluator.
      std::string kind = LastKind;
      return ContinueExpression(value, kind, cur);
    } else {
      break;
    }
  }
  return value;
}

std::string Interp::ReadTerm(Pos& cur) {
  SkipGaps(cur);
  if (cur.atEnd()) {
    LastKind = kTagText;
    return std::string();
  }
  unsigned char c = cur.ch();
  if (IsLiteralStart(c, cur.ch(1))) {
    std::string raw = ReadStringLiteral(cur);
    std::string v = ExpandLiteral(raw);
    LastKind = kTagText;
    return v;
  }
  if (c == '$' || (c >= '0' && c <= '9')) {
    bool ok;
    std::string v = ReadNumberLiteral(cur, ok);
    if (ok) {
      LastKind = kTagNumber;
      return v;
    }
  }
  if (c == '(') return EvaluateExpressionOn(ReadParenGroupText(cur));
  if (c == '-') {
    ++cur.off;
    DepthGuard guard(*this);
    std::string v = ReadTerm(cur);
    return (!v.empty() && v[0] == '-') ? v.substr(1) : "-" + v;
  }
  std::string w = ReadWordTerm(cur);
  return ReadWordValue(w, cur);
}

std::string Interp::RunCommandAsValue(THashNode& cmd) {
  std::string savedValue = vSore->Value, savedTag = vSore->Tag;
  const bool running = !Cursor.none();
  if (cmd.Kind == kDllFunction)
    CallForeign(cmd);
  else
    DispatchCommand(cmd);
  // A command that ended the run or began waiting (終わる, 待機 read as a
  // value) leaves no sentence to read on: unwind to the run loop.
  if (running && Cursor.none()) throw RunStopped{};
  std::string v = vSore->Value;
  LastKind = vSore->Tag;
  vSore->Value = std::move(savedValue);
  vSore->Tag = std::move(savedTag);
  return v;
}

std::string Interp::RunLabelAsValue(THashNode& label) {
  std::string savedValue = vSore->Value, savedTag = vSore->Tag;
  vSore->Value.clear();
  {
    DepthGuard guard(*this);
    RunNested([&] { Cursor = label.Target; });
  }
  std::string v = vSore->Value;
  LastKind = vSore->Tag;
  vSore->Value = std::move(savedValue);
  vSore->Tag = std::move(savedTag);
  return v;
}

std::string Interp::ReadWordValue(const std::string& w, Pos& cur) {
  if (cur.ch() == '(' && !cur.atEnd() && !w.empty() && Words.Find(w, true)) return FunctionCall(w, cur, false);
  if (w.size() > 2 && w.compare(w.size() - 2, 2, "の"_sj) == 0) {
    if (THashNode* x = Words.Find(std::string_view(w).substr(0, w.size() - 2), false)) return MemberAccess(x, cur);
  }
  THashNode* r = w.empty() ? nullptr : Words.Find(w, false);
  if (!r) {
    LastKind = kTagText;
    return w;
  }
  switch (r->Kind) {
    case kCommand:
      SkipGaps(cur);
      return RunCommandAsValue(*r);
    case kLabel:
      return RunLabelAsValue(*r);
    case kVariable: {
      LastKind = r->Tag;
      if (cur.ch() == '#' && !cur.atEnd()) {
        // The table parsed once and kept with the value; held here, since
        // reading the index may run code that changes the variable.
        std::shared_ptr<const TCsvDb> table = r->Value.SharedTable();
        return CsvIndexValue(*table, cur);
      }
      return r->Value;
    }
    case kDictionary:
      LastKind = kTagText;
      return r->Dict ? r->Dict->AsText() : std::string();
    case kObject:
      if (Objects) return Objects->ReadValue(*this, *r);
      RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {r->Name});
    case kDllFunction:
      SkipGaps(cur);
      return RunCommandAsValue(*r);
    default:
      RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {r->Name});
  }
}

namespace {

// Reads "key=value" lines: the value after "=" on the first line whose key is key.
std::string LookupKeyLine(std::string_view text, std::string_view key) {
  std::vector<std::string> lines;
  SplitLines(text, lines);
  for (const std::string& line : lines) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (Trim(std::string_view(line).substr(0, eq)) == key) return line.substr(eq + 1);
  }
  return std::string();
}

}  // namespace

int TableIndexOf(int64_t n) { return n < -1 || n > 0x7FFFFFFF ? -1 : static_cast<int>(n); }

int TableIndexOf(std::string_view text) {
  int64_t n;
  return ParseIntegerText(Trim(text), n) ? TableIndexOf(n) : -1;
}

std::string Interp::MemberAccess(THashNode* x, Pos& cur) {
  SkipGaps(cur);
  // The member name: a literal's value, a group's inner text, or a word.
  auto readKey = [&](bool evaluateWord) -> std::string {
    unsigned char c = cur.ch();
    if (IsLiteralStart(c, cur.ch(1))) return ExpandLiteral(ReadStringLiteral(cur));
    if (c == '(') return ReadParenGroup(cur);
    std::string w = ReadWordTerm(cur);
    return evaluateWord ? EvaluateTerm(w) : w;
  };
  bool followed = false;
  for (;;) {
    switch (x->Kind) {
      case kDictionary: {
        if (!x->Dict)
          RaiseError(
              "作成されていないハッシュ\"%s\"が、見つかりました。メモリが足りないか、バグの可能性があります。"_sj,
              {x->Name});
        std::string key = readKey(true);
        THashNode* e = x->Dict->Find(key, false);
        if (!e) {
          LastKind = kTagText;
          return std::string();
        }
        LastKind = e->Tag.empty() ? std::string() : e->Tag.substr(e->Tag.size() - 1);
        return e->Value;
      }
      case kVariable: {
        // A variable holding the name of a dictionary or object stands for it (once).
        if (!followed) {
          THashNode* named = x->Value.empty() ? nullptr : Words.Find(x->Value, false);
          if (named && named != x && named->Kind != kVariable) {
            x = named;
            followed = true;
            continue;
          }
        }
        std::string key = readKey(true);
        LastKind = kTagText;
        return LookupKeyLine(x->Value, key);
      }
      case kObject:
        if (Objects) {
          // The property name is taken as written, never evaluated, and whole.
          std::string property;
          if (std::size_t n = Objects->PropertyNameAt(cur.rest())) {
            property = std::string(cur.rest().substr(0, n));
            cur.off += n;
          } else {
            property = readKey(false);
          }
          return Objects->ReadProperty(*this, x->Name, property);
        }
        [[fallthrough]];
      default:
        RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {x->Name});
    }
  }
}

std::string Interp::CsvIndexValue(const TCsvDb& db, Pos& cur) {
  // An index is a group, a literal, or a word whose value is taken without
  // reading on: a "#" after it starts the column (T#i#j).
  auto readIndex = [&]() -> int {
    ++cur.off;  // "#"
    if (cur.ch() == '(') return TableIndexOf(EvaluateExpressionOn(ReadParenGroupText(cur)));
    unsigned char c = cur.ch();
    if (cur.atEnd() || c == '$' || c == '-' || c == '"' || c == '`' || (c >= '0' && c <= '9'))
      return TableIndexOf(ReadTerm(cur));
    std::string w = ReadWordTerm(cur);
    THashNode* r = w.empty() ? nullptr : Words.Find(w, false);
    if (r && r->Kind == kVariable) return TableIndexOf(r->Value);
    return TableIndexOf(ReadWordValue(w, cur));
  };
  int row = readIndex();
  int col = -1;
  if (cur.ch() == '#' && !cur.atEnd()) col = readIndex();
  return CsvCellValue(db, row, col);
}

std::string Interp::CsvCellValue(const TCsvDb& db, int row, int col) {
  std::string v;
  bool single = false;
  if (row >= 0 && static_cast<std::size_t>(row) < db.RowCount()) {
    const TCsvDb::Row& r = db.RowAt(row);
    if (col != -1) {
      v = db.Cell(col, row);
      single = true;
    } else if (r.size() == 1) {
      v = r[0];
      single = true;
    } else {
      v = TCsvDb::RowToCsv(r, r.size());
    }
  } else if (col != -1 && row >= 0) {
    single = true;
  }
  if (single)
    LastKind = v.empty() ? "" : ((v[0] == '$' || (v[0] >= '0' && v[0] <= '9')) ? "e" : "s");
  else
    LastKind = kTagText;
  return v;
}

bool Interp::AccessValue(std::string_view text, std::string& value) {
  Pos cur(MakeText(std::string(text)), 0);
  SkipGaps(cur);
  std::string w = ReadWordTerm(cur);
  bool followed = false;
  for (;;) {
    if (w.size() <= 2 || w.compare(w.size() - 2, 2, "の"_sj) != 0) {
      if (Words.Find(text, false)) {
        value = EvaluateTerm(text);
        return true;
      }
      return false;
    }
    THashNode* x = Words.Find(std::string_view(w).substr(0, w.size() - 2), false);
    if (!x) return false;
    if (x->Kind == kVariable) {
      if (followed || !Words.Find(x->Value, false)) return false;
      std::string rest = x->Value + "の,"_sj + std::string(cur.rest());
      followed = true;
      text = std::string_view();
      Pos again(MakeText(rest), 0);
      cur = again;
      w = ReadWordTerm(cur);
      if (w.size() <= 2 || w.compare(w.size() - 2, 2, "の"_sj) != 0) return false;
      x = Words.Find(std::string_view(w).substr(0, w.size() - 2), false);
      if (!x || (x->Kind != kObject && x->Kind != kDictionary)) return false;
      Pos whole(again.text, 0);
      value = ReadTerm(whole);
      return true;
    }
    if (x->Kind == kObject || x->Kind == kDictionary) {
      Pos whole(cur.text, 0);
      value = ReadTerm(whole);
      return true;
    }
    return false;
  }
}

}  // namespace moruka
