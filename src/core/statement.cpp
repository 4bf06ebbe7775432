// Statement execution: one step reads one term at the cursor and pushes it
// on the argument stack, or reacts to its ending (assignment, repetition,
// cases, the te-form); a sentence end pops the verb and runs it.
#include <cmath>
#include <utility>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/interp.h"

namespace moruka {

namespace {

std::string WithoutEnding(const std::string& s, std::size_t n) { return s.substr(0, s.size() - n); }

bool IsLoopWord(const std::string& term) {
  // Only names beginning with 繰, 反 or ル can be one.
  if (term.size() < 4 ||
      !(term.compare(0, 2, "繰"_sj) == 0 || term.compare(0, 2, "反"_sj) == 0 || term.compare(0, 2, "ル"_sj) == 0))
    return false;
  std::string key = StripOkurigana(term);
  return key == "繰返"_sj || key == "反復"_sj || key == "ループ"_sj;
}

bool IsCallable(const THashNode* w) {
  return w && (w->Kind == kCommand || w->Kind == kLabel || w->Kind == kDllFunction);
}

}  // namespace

THashNode* Interp::FindCallable(std::string_view name) const {
  THashNode* w = Words.Find(name, true);
  return IsCallable(w) ? w : nullptr;
}

// A line break ends the sentence: the sentence runs before its line break
// is read, so that its errors name its own line; a verb that moved the
// cursor leaves the break alone. After "," the sentence goes on.
void Interp::SentenceEndAtBreak(Pos& cur) {
  if (LineEndHook && HearLineEnd(cur)) {
    ArgStack.clear();
    throw RunStopped{};
  }
  bool comma = cur.off > 0 && (*cur.text)[cur.off - 1] == ',';
  if (comma) {
    ConsumeLineBreak(cur);
    return;
  }
  const Pos atBreak = cur;
  try {
    ExecuteVerb();
  } catch (...) {
    if (cur == atBreak) ConsumeLineBreak(cur);
    throw;
  }
  if (cur == atBreak) ConsumeLineBreak(cur);
}

// The debugger hears of a line end, once per pass. True when the run
// stopped there: nothing more of the sentence runs.
bool Interp::HearLineEnd(const Pos& cur) {
  if (cur == HeardAt) {
    HeardAt = Pos();
    return false;
  }
  LineEndHook->AtLineEnd(cur);
  return StopRequested || Cursor.none();
}

// A block's copied text: its last line ends at the text's end.
bool Interp::AtBlockEnd(const Pos& cur) const {
  const std::size_t depth = RunStack.Depth();
  return depth > 0 && RunStack.Peek(depth - 1).Body == cur.text;
}

namespace {
// Nothing but gaps between the line's start (the text's, or a line marker
// "N:" after a break) and `end`.
bool BlankBefore(const std::string& t, std::size_t end) {
  std::size_t k = end;
  while (k > 0 && (t[k - 1] == ' ' || t[k - 1] == '\t')) --k;
  if (k == 0 || t[k - 1] == '\n') return true;
  if (t[k - 1] != ':') return false;
  --k;
  while (k > 0 && t[k - 1] >= '0' && t[k - 1] <= '9') --k;
  return k == 0 || t[k - 1] == '\n';
}
}  // namespace

bool Interp::LineIsBlank(const Pos& cur) const { return BlankBefore(*cur.text, cur.off); }

// A literal is evaluated at once; its quoted value and particle are the term.
void Interp::LiteralTerm(Pos& cur) {
  std::string raw = ReadStringLiteral(cur);
  std::string value;
  const bool simple = SimpleLiteral(raw, value);
  if (simple) LastKind = kTagText;
  std::string term = QuoteValue(simple ? value : ExpandLiteral(raw));
  SkipTabsSpaces(cur);
  std::size_t end = cur.off;
  const bool fromText = simple && cur.ch() != '&';
  term += ReadParticle(cur);
  AfterTerm(cur, std::move(term), false, end, fromText);
}

// A number, or numbers joined by operators (computed at once), with its
// ending. False, the cursor unmoved, when no number stands there.
bool Interp::NumberTerm(Pos& cur) {
  Pos save = cur;
  bool ok;
  std::string term = ReadNumberLiteral(cur, ok);
  if (!ok) {
    cur = save;
    return false;
  }
  SkipTabsSpaces(cur);
  bool computed = false;
  while (!cur.atEnd() && IsOperatorChar(cur.ch())) {
    std::string ops;
    while (!cur.atEnd() && IsOperatorChar(cur.ch())) ops += static_cast<char>((*cur.text)[cur.off++]);
    SkipTabsSpaces(cur);
    bool ok2;
    std::string num = ReadNumberLiteral(cur, ok2);
    term += ops + num;
    SkipTabsSpaces(cur);
    computed = true;
  }
  if (computed) term = EvaluateExpressionText(term);
  std::size_t end = cur.off;
  unsigned char n = cur.ch();
  if (!cur.atEnd() && n != '\n' && n != '\r' && n != ',' && n != ';' && n != 0xA4) term += ReadEnding(cur);
  AfterTerm(cur, std::move(term), false, end, true);
  return true;
}

// No term can start at the character c: the grammar error, with a hint for
// signs that belong in expressions.
void Interp::NotASentence(const Pos& cur, unsigned char c) {
  std::string ch(1, static_cast<char>(c));
  if (IsLeadByte(c)) ch = std::string(cur.rest().substr(0, CharLen(*cur.text, cur.off)));
  std::string msg = Fill("\"%s\"は、文法が正しくないため、実行できません。"_sj, {ch});
  if (c == '&')
    msg += "\"&\"は、文字列との連結に使います。"_sj;
  else if (IsOperatorChar(c))
    msg += Fill("\"%s\"は、計算式で使います。"_sj, {ch});
  RaiseError(msg);
}

void Interp::ExecuteStep(Pos& cur) {
  SkipGaps(cur);
  if (cur.atEnd()) {
    if (LineEndHook && AtBlockEnd(cur)) {
      if (HearLineEnd(cur)) {
        ArgStack.clear();
        throw RunStopped{};
      }
      HeardAt = cur;  // the run loop reaches this end next
    }
    ExecuteVerb();
    return;
  }
  unsigned char c = cur.ch();
  switch (c) {
    case '\r':
    case '\n':
      SentenceEndAtBreak(cur);
      return;
    case ';':
      ++cur.off;
      ExecuteVerb();
      return;
    case '*': {
      const std::string& t = *cur.text;
      while (cur.off < t.size() && t[cur.off] != '\r' && t[cur.off] != '\n') cur.off += CharLen(t, cur.off);
      return;
    }
    case '(': {
      TextPtr inner = ReadParenGroupText(cur);
      std::string term = *inner;
      if (FindChar(*inner, ",") == std::string::npos || FindChar(*inner, "#") != std::string::npos)
        term = QuoteValue(EvaluateTermText(inner));
      std::size_t end = cur.off;
      term += ReadEnding(cur);
      AfterTerm(cur, std::move(term), false, end, false);
      return;
    }
    case '#':
      CsvIndexTerm(cur);
      return;
    case '?': {
      ++cur.off;
      SkipGaps(cur);
      if (IsLiteralStart(cur.ch(), cur.ch(1))) {
        std::string v = ExpandLiteral(ReadStringLiteral(cur));
        ShowPlainMessage(v);
        return;
      }
      ConditionMark(cur);
      return;
    }
    case '\\': {
      ++cur.off;
      bool ok;
      std::string n = ReadNumberLiteral(cur, ok);
      ArgStack.push_back("\\" + n);
      return;
    }
    default:
      break;
  }
  if (IsLiteralStart(cur.ch(), cur.ch(1))) {
    LiteralTerm(cur);
    return;
  }
  if ((c == '$' || c == '+' || c == '-' || (c >= '0' && c <= '9')) && NumberTerm(cur)) return;
  const std::size_t wordStart = cur.off;
  std::string w = ReadWord(cur);
  if (w.empty()) NotASentence(cur, c);
  if (w == "そして"_sj) {
    ExecuteVerb();
    return;
  }
  if (ArgStack.empty() && RememberAssignment(cur, wordStart, w)) return;
  AfterTerm(cur, std::move(w), true, cur.off, true);
}

// A sentence "name = value" (or "nameは value") at the start of a sentence: read once, its
// name, value text and end are remembered at the position and the
// assignment runs from there on later passes without reading the name again.
bool Interp::RememberAssignment(Pos& cur, std::size_t wordStart, const std::string& name) {
  if (!cur.text->rememberCuts || name[0] == '"' || name[0] == '`' || name[0] == '@') return false;
  const std::string& t = *cur.text;
  std::size_t k = cur.off;
  while (k < t.size() && IsGapChar(static_cast<unsigned char>(t[k]))) ++k;
  std::string target;
  if (k < t.size() && t[k] == '=') {
    target = name;
    cur.off = k + 1;
  } else if (EndsWith(name, "は"_sj) && name.size() > 2 &&
             !(k < t.size() && t[k] == '&' && !(k + 1 < t.size() && t[k + 1] == '&'))) {
    // "Xは、V": the value starts right after は, as the reader takes it
    // (a joining "&" after は makes it a term instead).
    target = WithoutEnding(name, 2);
  } else {
    return false;
  }
  const std::size_t valueStart = cur.off;
  TextPtr value = ReadRestOfSentenceText(cur);
  // Remembered from the sentence's second pass on, as every sentence is.
  auto& plans = cur.text->sentences;
  if (cur.text->SeenAt(wordStart) && WithinOneLine(t, valueStart, cur.off) &&
      (!plans || plans->size() < kRememberedPerText)) {
    if (!plans) plans = std::make_unique<std::unordered_map<std::size_t, SentencePlan>>();
    SentencePlan& plan = (*plans)[wordStart];
    plan = SentencePlan{};
    plan.shape = SentencePlan::kAssignment;
    plan.target = target;
    plan.value = value;
    plan.end = cur.off;
    plan.grammarEpoch = Words.GrammarEpoch();
  }
  StoreAssignment(target, value, nullptr, nullptr);
  return true;
}

void Interp::RunAssignmentPlan(const SentencePlan& plan, Pos& cur) {
  // Copied out: the assignment may remember other sentences of this text.
  const std::string target = plan.target;
  const TextPtr value = plan.value;
  cur.off = plan.end;
  StoreAssignment(target, value, nullptr, nullptr);
}

// What follows a term: assignment, a chain, or its ending decides.
// `fromText`: the term was read from the text alone (for sentence plans).
void Interp::AfterTerm(Pos& cur, std::string term, bool plainWord, std::size_t termEnd, bool fromText) {
  Pos look = cur;
  SkipGaps(look);
  unsigned char c = look.atEnd() ? 0 : look.ch();
  if (c == '=') {
    cur = look;
    ++cur.off;
    Assign(term, cur, nullptr, nullptr);
    return;
  }
  if (c == '&' && look.ch(1) != '&') {
    std::string v;
    if (AccessValue(term, v)) term = QuoteValue(v);
    cur = look;
    term += ReadParticle(cur);
    ArgStack.push_back(std::move(term));
    return;
  }
  if (EndsWith(term, "の時"_sj)) {
    CaseTerm(WithoutEnding(term, 4), cur);
    return;
  }
  if (EndsWith(term, "の"_sj) && term.size() > 2) {
    // "XのY": a member of X read as one term unless Y is a verb or an assignment.
    NotePush(fromText && !NamesOwner(term));
    ArgStack.push_back(std::move(term));
    ExecuteStep(cur);
    return;
  }
  if (EndsWith(term, "は"_sj) && term.size() > 2) {
    Assign(WithoutEnding(term, 2), cur, nullptr, nullptr);
    return;
  }
  if (EndsWith(term, "回"_sj) && term.size() > 2) {
    RepeatCount(WithoutEnding(term, 2), cur);
    return;
  }
  if (EndsWith(term, "て"_sj) && term.size() > 2 && plainWord) {
    if (THashNode* w = FindCallable(term)) {
      if (cur.ch() == '(' && !cur.atEnd() && cur.off == termEnd) {
        FunctionCall(term, cur, false);
      } else {
        InvokeWord(w, &term);
      }
      return;
    }
  }
  // もし and the loop words run at once: their condition or block follows.
  if (plainWord && (term == "もし"_sj || IsLoopWord(term))) {
    ArgStack.push_back(std::move(term));
    RememberSentenceRunningNow(cur, fromText, true);
    ExecuteVerb();
    return;
  }
  if (plainWord && c == '(' && FindCallable(term)) {
    cur = look;
    std::string result = FunctionCall(term, cur, false);
    Pos after = cur;
    SkipTabsSpaces(after);
    if (after.atEnd() || after.ch() == '\r' || after.ch() == '\n' || after.ch() == ';') {
      vSore->Value = result;
      vSore->Tag = LastKind;
      return;
    }
    term = (LastKind == kTagText ? QuoteValue(result) : result) + ReadEnding(cur);
    fromText = false;
  }
  // Joining depends on the kind of what the term before names.
  if (!ArgStack.empty() && NamesOwner(ArgStack.back())) fromText = false;
  JoinMemberTerm(term, plainWord);
  ArgStack.push_back(std::move(term));
  if (!cur.atEnd()) {
    NotePush(fromText);
    return;
  }
  // The last term of a text: the verb runs in this step.
  RememberSentenceRunningNow(cur, fromText, false);
  ExecuteStep(cur);
}

// "Xの" where X names a record: what follows may join it, depending on its kind.
bool Interp::NamesOwner(const std::string& term) const {
  return term.size() > 2 && EndsWith(term, "の"_sj) &&
         Words.Find(std::string_view(term).substr(0, term.size() - 2), false);
}

void Interp::NotePush(bool fromText) {
  if (fromText)
    ++textPushes_;
  else
    otherPush_ = true;
}

// "辞書のキーを表示": the pushed "辞書の" and the term "キーを" form one term
// when X names a dictionary or a GUI object and the term is no verb. After a
// plain variable "の" is the particle of an argument (Aの「x」を「y」に置換);
// after a GUI object only a plain word (a property name) joins, so that
// イメージ1の(10,10)から… and イメージ1の「文字」を… pass the object itself.
void Interp::JoinMemberTerm(std::string& term, bool plainWord) {
  if (ArgStack.empty()) return;
  const std::string& top = ArgStack.back();
  if (top.size() <= 2 || !EndsWith(top, "の"_sj)) return;
  THashNode* x = Words.Find(std::string_view(top).substr(0, top.size() - 2), false);
  if (!x || (x->Kind != kDictionary && x->Kind != kObject)) return;
  if (x->Kind == kObject && !plainWord) return;
  if (FindCallable(term)) return;
  term = top + term;
  ArgStack.pop_back();
}

int Interp::TabWidth() {
  THashNode* tw = Words.Find("タブ文字の個数"_sj, false);
  if (!tw) return 8;
  Num n = TextToNumber(tw->Value);
  return (n >= 0 && n <= 256) ? static_cast<int>(n) : 8;
}

void Interp::ShowPlainMessage(const std::string& text) {
  // Long texts are cut at 4095 bytes; tabs expand to the width in タブ文字の個数.
  std::string s = text;
  if (s.size() > 4095) s = s.substr(0, CharSafeCut(s, 4095)) + "...";
  host_.ShowMessage(ExpandTabs(s, TabWidth()));
}

void Interp::ExecuteVerb() {
  if (ArgStack.empty()) return;
  std::string verb = std::move(ArgStack.back());
  ArgStack.pop_back();
  FindMemo* memo = std::exchange(verbMemo_, nullptr);
  const TextPtr memoText = std::move(verbMemoText_);  // keeps the memo alive
  THashNode* w = nullptr;
  std::unique_ptr<THashNode> temp;
  if (!verb.empty() && verb[0] == '\\') {
    temp = std::make_unique<THashNode>("\\", kCommand);
    int64_t id;
    temp->Id = ParseIntegerText(verb.substr(1), id) && id >= 0 && id <= kMaxCommandId ? static_cast<int>(id) : -1;
    // The command's own pattern gives the routine its count of arguments;
    // they are bound by position (below), whatever their particles.
    for (const THashNode* r : Words.Global().AllRecords())
      if (r->Kind == kCommand && r->Id == temp->Id) {
        temp->Pattern = r->Pattern;
        break;
      }
    w = temp.get();
  } else if (memo) {
    w = Words.FindRemembered(verb, true, *memo);
  } else {
    w = Words.Find(verb, true);
  }
  if (!w) {
    EventFallback(verb);
    return;
  }
  if (temp) {
    struct Restore {
      bool& flag;
      bool saved;
      ~Restore() { flag = saved; }
    } restore{PositionalBinding, std::exchange(PositionalBinding, true)};
    InvokeWord(w, &verb);
  } else {
    InvokeWord(w, &verb);
  }
  CheckNoLeftoverTerms(w->Kind == kCommand && !verb.empty() && verb[0] != '\\' ? verb : w->Name);
}

void Interp::CheckNoLeftoverTerms(const std::string& name) {
  if (ArgStack.empty()) return;
  std::string rest;
  for (const std::string& a : ArgStack) rest += a + "\r\n";
  ArgStack.clear();
  RaiseError(Fill("\"%s\"命令の引数に誤りがあります。引数が多いです。\""_sj, {name}) + rest + "\"");
}

void Interp::EventFallback(const std::string& verb) {
  static const char* kEvents[] = {"イベント"_sj,       "クリックした時"_sj, "ダブルクリックした時"_sj,
                                  "マウス押した時"_sj, "マウス離した時"_sj, "キー押した時"_sj,
                                  "キー離した時"_sj,   "変更した時"_sj,     "マウス動かした時"_sj};
  if (!ArgStack.empty()) {
    for (const char* e : kEvents) {
      if (verb == StripOkurigana(e)) {
        std::string obj = ArgStack.back();
        THashNode* x = Words.Find(EndsWith(obj, "の"_sj) ? WithoutEnding(obj, 2) : obj, false);
        if (x && x->Kind == kObject) {
          ArgStack.pop_back();
          if (Objects) {
            Objects->ReadProperty(*this, x->Name, e);
            return;
          }
          RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {x->Name});
        }
        break;
      }
    }
  }
  // The same with the object joined to the name ("ボタン1のイベント").
  if (Objects) {
    for (const char* e : kEvents) {
      for (const std::string& name : {std::string(e), StripOkurigana(e)}) {
        const std::string tail = "の"_sj + name;
        if (verb.size() <= tail.size() || !EndsWith(verb, tail)) continue;
        THashNode* x = Words.Find(std::string_view(verb).substr(0, verb.size() - tail.size()), false);
        if (x && x->Kind == kObject) {
          Objects->ReadProperty(*this, x->Name, name);
          return;
        }
      }
    }
  }
  std::string list;
  for (const std::string& a : ArgStack) list += a + ",";
  list += verb;
  ArgStack.clear();
  RaiseError("\"%s\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！"_sj, {Trim(list)});
}

void Interp::InvokeWord(THashNode* w, const std::string* written) {
  switch (w->Kind) {
    case kCommand:
      DispatchCommand(*w, written);
      break;
    case kLabel:
      CallLabel(*w);
      break;
    case kVariable:
    case kObject:
      RaiseError(Fill("\"%s\"は、文法が正しくないため、実行できません。"_sj, {w->Name}) +
                 "変数を実行することは出来ません。"_sj);
    case kDllFunction:
      CallForeign(*w);
      break;
    default:
      break;
  }
}

// The rest of the sentence as a text of its own, read once per position of
// a program text (a piece that runs over a line break is read afresh, since
// reading it moves the line number).
TextPtr Interp::ReadRestOfSentenceText(Pos& cur) {
  return RememberedSlice(
      cur, kSliceRest, [&] { return ReadRestOfSentence(cur); },
      [&](std::size_t start, std::size_t end) { return WithinOneLine(*cur.text, start, end); });
}

std::string Interp::ReadRestOfSentence(Pos& cur) {
  const std::string& t = *cur.text;
  std::string out;
  while (!cur.atEnd()) {
    unsigned char c = cur.ch();
    if (c == '\r' || c == '\n' || c == ';') break;
    if (IsLeadByte(c)) {
      std::size_t len = CharLen(t, cur.off);
      out.append(t, cur.off, len);
      cur.off += len;
    } else if (IsLiteralStart(c, cur.ch(1))) {
      out += ReadStringLiteral(cur);
    } else if (c == '(') {
      out += "(" + ReadParenGroup(cur) + ")";
    } else if (c == '&') {
      out += '&';
      ++cur.off;
      Pos look = cur;
      SkipTabsSpaces(look);
      if (look.ch() == '\r' || look.ch() == '\n') {
        cur = look;
        ConsumeLineBreak(cur);
      }
    } else {
      out += static_cast<char>(c);
      ++cur.off;
    }
  }
  return out;
}

THashNode* Interp::CreateGlobalVariable(const std::string& name, std::string value, std::string tag, int level) {
  auto r = std::make_unique<THashNode>(name, kVariable);
  r->Value = std::move(value);
  r->Tag = std::move(tag);
  r->Id = level;
  return Words.Add(std::move(r));
}

void Interp::SetVar(THashNode* v, std::string value, std::string tag) {
  v->Value = std::move(value);
  v->Tag = std::move(tag);
}

void Interp::Assign(const std::string& name, Pos& cur, const std::string* csvRow, const std::string* csvCol) {
  if (!ArgStack.empty()) {
    AssignMember(name, cur);
    return;
  }
  if (!name.empty() && (name[0] == '"' || name[0] == '`' || name[0] == '@'))
    RaiseError(Fill("\"%s\"は、文法が正しくないため、実行できません。"_sj, {name + "の代入文"_sj}) +
               "『変数名は、「内容」』のように書いてください。"_sj);
  StoreAssignment(name, ReadRestOfSentenceText(cur), csvRow, csvCol);
}

// Evaluates the value text and stores it in the variable, cell or row named.
void Interp::StoreAssignment(const std::string& name, const TextPtr& valueText, const std::string* csvRow,
                             const std::string* csvCol) {
  if (!csvRow && TryAppendInPlace(name, valueText)) return;
  // A whole-number result of a plan is stored as the number (no text made).
  std::string value;
  long long integer = kNoInteger;
  if (!(valueText->rememberCuts && PlannedValue(valueText, true, value, csvRow ? nullptr : &integer))) {
    value = EvaluateTermUnplanned(valueText);
    integer = kNoInteger;
  }
  std::string kind = LastKind;
  std::string target = name;
  if (csvRow) {
    std::size_t hash = FindChar(name, "#");
    target = name.substr(0, hash);
    std::string rowText = *csvRow;
    if (EndsWith(rowText, "は"_sj)) rowText = WithoutEnding(rowText, 2);
    int64_t row = -1, col = -1;
    if (!ParseIntegerText(Trim(EvaluateTerm(rowText)), row)) row = -1;
    if (csvCol && !ParseIntegerText(Trim(EvaluateTerm(*csvCol)), col)) col = -1;
    THashNode* v = Words.Find(target, false);
    if (v && v->Kind == kVariable && !v->Reserved && AssignCellInPlace(*v, row, col, csvCol != nullptr, value)) return;
    TCsvDb db;
    db.LoadCsv(v ? v->Value.str() : std::string());
    if (row >= 0 && row < 0x7FFFFFFF) {
      if (col < 0 || !csvCol) {
        TCsvDb one;
        one.LoadCsv(value);
        db.SetRow(static_cast<std::size_t>(row), one.RowCount() ? one.RowAt(0) : TCsvDb::Row{value});
      } else if (col < 0x7FFFFFFF) {
        db.SetCell(static_cast<std::size_t>(col), static_cast<std::size_t>(row), value);
      }
    }
    value = db.ToCsv();
    kind = kTagText;
  }
  THashNode* w = Words.Find(target, false);
  if (integer != kNoInteger && !(w && w->Kind == kVariable)) {
    value = IntText(integer);
    integer = kNoInteger;
  }
  if (!w) {
    CreateGlobalVariable(target, std::move(value), std::move(kind), RunDepth());
    return;
  }
  switch (w->Kind) {
    case kCommand:
      if (w->Assignable) {
        ArgStack.push_back(QuoteValue(value));
        bool saved = PositionalBinding;
        PositionalBinding = true;
        try {
          DispatchCommand(*w);
        } catch (...) {
          PositionalBinding = saved;
          throw;
        }
        PositionalBinding = saved;
        return;
      }
      RaiseError("\"%s\"は\"%s\"で予約語なので代入できません。"_sj, {target, "システム命令"_sj});
    case kVariable:
      if (w->Reserved && w != vNoExit) RaiseError("\"%s\"は、読取専用です。"_sj, {target});
      if (kind == kTagDictionary) {
        w->Kind = kDictionary;
        w->Dict = std::make_unique<THash>();
        w->Dict->LoadText(value, RunDepth());
        w->Value.clear();
        w->Tag = kTagDictionary;
      } else if (integer != kNoInteger) {
        w->Value.SetInteger(integer);
        w->Tag = std::move(kind);
      } else {
        w->Value = std::move(value);
        w->Tag = std::move(kind);
      }
      return;
    case kDictionary:
      if (kind == kTagDictionary) {
        w->Dict = std::make_unique<THash>();
        w->Dict->LoadText(value, RunDepth());
      } else {
        w->Dict.reset();
        w->Kind = kVariable;
        w->Value = std::move(value);
      }
      return;
    case kObject:
      if (!Objects) RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {target});
      Objects->WriteValue(*this, *w, value);
      if (vSo) {
        bool reserved = vSo->Reserved;
        vSo->CopyFieldsFrom(*w);
        vSo->Reserved = reserved;
      }
      return;
    default:
      RaiseError(Fill("\"%s\"は、文法が正しくないため、実行できません。"_sj, {target}) + "代入出来ません。"_sj);
  }
}

// A cell or row written inside the table a variable already has: the kept
// table is changed where it stands and the text is made from it when next
// read, so a loop of writes is linear. A write one row past the end of a
// table already kept this way appends; other growth takes the general way.
bool Interp::AssignCellInPlace(THashNode& v, int64_t row, int64_t col, bool hasCol, const std::string& value) {
  if (row < 0 || row >= 0x7FFFFFFF || (hasCol && col >= 0x7FFFFFFF)) return false;
  if (!v.Value.WriteInPlace(static_cast<std::size_t>(row), hasCol ? col : -1, value)) return false;
  v.Tag = kTagText;
  return true;
}

// "X = X & a & b": when the terms after X are only literals, numbers, groups
// and variables joined by "&", and nothing in them can call a word (so X cannot
// change meanwhile), their values are appended to X where it stands instead of
// copying X. Building a long text is then linear.
bool Interp::TryAppendInPlace(const std::string& name, const TextPtr& valueText) {
  // The value may start with gaps ("Sは、S&x" gives "、S&x").
  Pos lead(valueText, 0);
  SkipGaps(lead);
  const std::size_t nameAt = lead.off;
  if (valueText->size() <= nameAt + name.size() + 1 || valueText->compare(nameAt, name.size(), name) != 0) return false;
  Pos cur(valueText, nameAt + name.size());
  SkipGaps(cur);
  if (cur.ch() != '&' || cur.ch(1) == '&') return false;
  THashNode* x = Words.Find(name, false);
  if (!x || x->Kind != kVariable || x->Reserved) return false;
  const std::size_t restBegin = cur.off + 1;
  // Whether the shape fits is remembered with the text, per binding epoch.
  if (valueText->rememberCuts) {
    auto& cuts = valueText->cuts;
    if (!cuts) cuts = std::make_unique<std::unordered_map<uint64_t, WordCut>>();
    const uint64_t key = ~0ull;
    auto it = cuts->find(key);
    if (it == cuts->end() || it->second.epoch != Words.BindingEpoch())
      (*cuts)[key] = WordCut{AppendShapeFits(cur.text, restBegin) ? 1u : 0u, Words.BindingEpoch()};
    if (!(*cuts)[key].length) return false;
  } else if (!AppendShapeFits(cur.text, restBegin)) {
    return false;
  }
  // The appended terms as a text of their own, kept with the program text,
  // so their words are cut once and not on every pass.
  Pos at(valueText, restBegin);
  TextPtr terms = RememberedPiece(at, kSliceAppendedTerms, valueText->size());
  std::string rest = EvaluateTermText(terms);
  x->Value += rest;
  x->Tag = kTagText;
  LastKind = kTagText;
  ++Paths.appendsInPlace;
  return true;
}

bool Interp::AppendShapeFits(const TextPtr& text, std::size_t restBegin) {
  // The shape: term & term & ... with no other operator.
  Pos scan(text, restBegin);
  for (;;) {
    SkipGaps(scan);
    if (scan.atEnd()) return false;
    std::size_t start = scan.off;
    unsigned char c = scan.ch();
    if (IsLiteralStart(c, scan.ch(1))) {
      ReadStringLiteral(scan);
    } else if (c == '(') {
      ReadParenGroup(scan);
    } else if (c == '$' || (c >= '0' && c <= '9')) {
      bool ok;
      ReadNumberLiteral(scan, ok);
      if (!ok) return false;
    } else {
      std::string w = ReadSpan(scan);
      THashNode* v = w.empty() ? nullptr : Words.Find(w, false);
      if (!v || v->Kind != kVariable || scan.ch() == '(' || scan.ch() == '#') return false;
    }
    if (MayCallWord(std::string_view(*scan.text).substr(start, scan.off - start))) return false;
    SkipGaps(scan);
    if (scan.atEnd()) break;
    if (scan.ch() != '&' || scan.ch(1) == '&') return false;
    ++scan.off;
  }
  return true;
}

// True when a piece of text holds a run of characters that names a command,
// label or DLL function: evaluating it might run code.
bool Interp::MayCallWord(std::string_view text) const {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && !IsWordDelimiter(static_cast<unsigned char>(text[i])) && text[i] != '{' &&
           text[i] != '}' && text[i] != '@')
      i += CharLen(text, i);
    if (i > start) {
      THashNode* w = Words.Find(text.substr(start, i - start), true);
      if (w && w->Kind != kVariable && w->Kind != kDictionary) return true;
    }
    if (i < text.size() && i == start) i += CharLen(text, i);
  }
  return false;
}

void Interp::AssignMember(const std::string& member, Pos& cur) {
  std::string objTerm = ArgStack.back();
  ArgStack.pop_back();
  if (!EndsWith(objTerm, "の"_sj))
    RaiseError("オブジェクトへの不正な代入(%s,%s)。『オブジェクトの、項目名は、値』の形式で指定してください。"_sj,
               {objTerm, member});
  std::string xName = WithoutEnding(objTerm, 2);
  THashNode* x = Words.Find(xName, false);
  if (x && x->Kind == kVariable) {
    if (THashNode* named = x->Value.empty() ? nullptr : Words.Find(x->Value, false)) {
      if (named != x) x = named;
    }
  } else if (!x) {
    std::string v = EvaluateTerm(xName);
    x = Words.Find(v, false);
    if (!x) {
      auto d = std::make_unique<THashNode>(v, kDictionary);
      d->Dict = std::make_unique<THash>();
      d->Tag = kTagDictionary;
      d->Id = RunDepth();
      x = Words.Add(std::move(d));
    }
  }
  // The value's text read once per position; evaluated through its plan.
  // The gap after "は" ("Xの、Yは、V") is no part of it: raw readers
  // (points, event code, object names) see the value itself.
  SkipGaps(cur);
  const TextPtr valueSlice = ReadRestOfSentenceText(cur);
  switch (x->Kind) {
    case kVariable: {
      std::string key = EvaluateTerm(member);
      std::string value = EvaluateTermText(valueSlice);
      std::vector<std::string> lines;
      SplitLines(x->Value, lines);
      bool found = false;
      std::string out;
      for (const std::string& line : lines) {
        std::size_t eq = line.find('=');
        if (!found && eq != std::string::npos && Trim(std::string_view(line).substr(0, eq)) == key) {
          found = true;
          if (!value.empty()) out += key + "=" + value + "\r\n";
          continue;
        }
        out += line + "\r\n";
      }
      if (!found && !value.empty()) out += key + "=" + value + "\r\n";
      x->Value = out;
      return;
    }
    case kDictionary: {
      if (!x->Dict) x->Dict = std::make_unique<THash>();
      std::string key = EvaluateTerm(member);
      std::string value = EvaluateTermText(valueSlice);
      if (THashNode* e = x->Dict->Find(key, false)) {
        e->Value = std::move(value);
        e->Tag = LastKind;
      } else {
        auto e2 = std::make_unique<THashNode>(key, kVariable);
        e2->Value = std::move(value);
        e2->Tag = LastKind;
        e2->Id = RunDepth();
        x->Dict->Add(std::move(e2));
      }
      return;
    }
    case kObject:
      if (!Objects) RaiseError("\"%s\":もるか命令のリンク切れ。作者へ報告を！"_sj, {"オブジェクトの設定"_sj});
      Objects->WriteProperty(*this, x->Name, member, Trim(*valueSlice));
      return;
    default:
      RaiseError("\"%s\"には代入できません！"_sj, {xName});
  }
}

void Interp::CsvIndexTerm(Pos& cur) {
  std::string name;
  if (!ArgStack.empty()) {
    name = ArgStack.back();
    ArgStack.pop_back();
  }
  if (!Words.Find(name, false)) CreateGlobalVariable(name, "", "", -1);
  ++cur.off;  // "#"
  auto readPart = [&]() -> std::string {
    if (cur.ch() == '(') return "(" + ReadParenGroup(cur) + ")";
    std::size_t start = cur.off;
    std::string w = ReadWord(cur);
    // The particle after the index is not part of it.
    for (const std::string& e : Endings()) {
      if (w.size() > e.size() && EndsWith(w, e)) {
        cur.off = start + (w.size() - e.size());
        return w.substr(0, w.size() - e.size());
      }
    }
    return w;
  };
  std::string row = readPart();
  std::string col;
  bool hasCol = false;
  while (cur.ch() == ' ' && !cur.atEnd()) ++cur.off;
  if (cur.ch() == '#' && !cur.atEnd()) {
    ++cur.off;
    col = readPart();
    hasCol = true;
  }
  std::string term = name + "#" + row + (hasCol ? "#" + col : "");
  if (!cur.atEnd() && !IsWordDelimiter(cur.ch())) term += ReadEnding(cur);
  // An assignment to the cell or row follows directly.
  Pos look = cur;
  SkipGaps(look);
  bool assign = (!look.atEnd() && look.ch() == '=') || EndsWith(term, "は"_sj);
  if (assign) {
    if (look.ch() == '=' && !look.atEnd()) cur.off = look.off + 1;
    Assign(name + "#", cur, &row, hasCol ? &col : nullptr);
    return;
  }
  ArgStack.push_back(std::move(term));
  if (cur.atEnd()) ExecuteStep(cur);
}

void Interp::ConditionMark(Pos& cur) {
  if (ArgStack.empty()) RaiseError("\"%s\"は、文法が正しくないため、実行できません。"_sj, {"?"});
  std::string term = ArgStack.back();
  ArgStack.pop_back();
  std::string v;
  if (AccessValue(term, v)) term = v;
  std::string r = EvaluateExpressionText(term);
  Num n = TextToNumber(r);
  CondValue = std::trunc(n) != 0 ? 1 : 0;
  SkipGaps(cur);
  if (cur.ch() == '\r' || cur.ch() == '\n') ConsumeLineBreak(cur);
  SkipGaps(cur);
  IfBranch(cur, AtBranchKeyword(cur));
}

std::string Interp::FunctionCall(const std::string& name, Pos& cur, bool push) {
  THashNode* w = FindCallable(name);
  if (!w) {
    ArgStack.push_back(name);
    return std::string();
  }
  if (cur.ch() != '(' || cur.atEnd())
    RaiseError("関数\"%s\"の呼び出しで、引数の()は、すぐ後ろに書いてください。"_sj, {name});
  // The group is remembered at its place, so its words are cut once.
  const TextPtr inner = ReadParenGroupText(cur);
  std::vector<std::string> outer;
  outer.swap(ArgStack);
  std::string savedValue = vSore->Value, savedTag = vSore->Tag;
  bool savedPositional = PositionalBinding;
  auto restore = [&] {
    PositionalBinding = savedPositional;
    ArgStack.swap(outer);
  };
  try {
    DepthGuard guard(*this);
    if (!inner->empty()) {
      Pos args(inner, 0);
      PushCallArguments(args);
    }
    PositionalBinding = true;
    if (w->Kind == kCommand) {
      DispatchCommand(*w, &name);
    } else if (w->Kind == kLabel) {
      // A label without a parameter pattern takes no arguments: left on the
      // stack they would become stray terms of the body's first sentence.
      if (Trim(w->Pattern).empty()) CheckNoLeftoverTerms(w->Name);
      RunNested([&] {
        Cursor = Pos();
        CallLabel(*w);
        PositionalBinding = false;
      });
    } else {
      InvokeWord(w);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // A word that ended the run (終わる as a call) leaves no sentence to read on.
  if (cur.none()) throw RunStopped{};
  std::string result = vSore->Value;
  LastKind = vSore->Tag;
  vSore->Value = savedValue;
  vSore->Tag = savedTag;
  if (push) ArgStack.push_back(result);
  return result;
}

void Interp::PushCallArguments(Pos& cur) {
  const std::size_t base = ArgStack.size();  // arguments of this call start here
  auto pushQuotedIfText = [&](const std::string& v) { ArgStack.push_back(LastKind == kTagText ? QuoteValue(v) : v); };
  // A comma between arguments starts a new one: an operator after it (f(a, -1))
  // belongs to the new argument, not to the one before.
  bool afterComma = true;
  auto skipGapsNotingComma = [&] {
    while (!cur.atEnd() && IsGapChar(cur.ch())) {
      if (cur.ch() == ',') afterComma = true;
      ++cur.off;
    }
  };
  SkipGaps(cur);
  while (!cur.atEnd()) {
    std::size_t before = cur.off;
    std::string w = ReadSpan(cur);
    const std::size_t wordEnd = cur.off;
    if (cur.atEnd()) {
      ArgStack.push_back(w);
      break;
    }
    unsigned char c = cur.ch();
    if (c == '\r' || c == '\n') {
      ConsumeLineBreak(cur);
    } else if (IsLiteralStart(c, cur.ch(1))) {
      ArgStack.push_back(ReadStringLiteral(cur));
      afterComma = false;
      skipGapsNotingComma();
    } else if (c == '#') {
      std::string text = w;
      for (int part = 0; part < 2 && cur.ch() == '#' && !cur.atEnd(); ++part) {
        ++cur.off;
        std::string v = cur.ch() == '(' ? EvaluateExpressionText(ReadParenGroup(cur)) : ReadTerm(cur);
        text += "#" + v;
      }
      pushQuotedIfText(EvaluateTerm(text));
    } else if (c == '(') {
      if (!w.empty()) {
        pushQuotedIfText(FunctionCall(w, cur, false));
      } else {
        std::string v = EvaluateTerm(ReadParenGroup(cur));
        std::string kind = LastKind;
        if (!cur.atEnd() && !IsWordDelimiter(cur.ch())) v += ReadEnding(cur);
        LastKind = kind;
        pushQuotedIfText(v);
      }
      afterComma = false;
      skipGapsNotingComma();
    } else if (c == ',') {
      ArgStack.push_back(w);
      ++cur.off;
      afterComma = true;
    } else {
      SkipGaps(cur);
      c = cur.ch();
      if (cur.atEnd()) {
        ArgStack.push_back(w);
        break;
      }
      if (!IsOperatorChar(c)) {
        if (cur.off == before) ++cur.off;
        continue;
      }
      const bool wordThenOperator = !w.empty() && cur.off == wordEnd;
      if (w.empty() && ArgStack.size() > base && !afterComma) {
        w = ArgStack.back();
        ArgStack.pop_back();
      }
      if (c == '&' && cur.ch(1) != '&') {
        std::string v;
        std::string whole = AccessValue(w, v) ? v : EvaluateTerm(w);
        while (!cur.atEnd() && cur.ch() == '&' && cur.ch(1) != '&') {
          ++cur.off;
          SkipGaps(cur);
          whole += ReadTerm(cur);
          SkipGaps(cur);
        }
        ArgStack.push_back(QuoteValue(whole));
      } else if (wordThenOperator) {
        // The argument is one piece of the text (f(N-1)): remembered there,
        // so a call made again and again reads (and plans) it once.
        const std::size_t end = cur.off + ArgumentExtent(cur);
        cur.off = wordEnd - w.size();
        const TextPtr argument = RememberedPiece(cur, kSliceArgument, end);
        pushQuotedIfText(EvaluateExpressionOn(argument));
      } else {
        std::size_t n = ArgumentExtent(cur);
        std::string text = w + std::string(cur.rest().substr(0, n));
        cur.off += n;
        pushQuotedIfText(EvaluateExpressionText(text));
      }
      SkipGaps(cur);
    }
    if (cur.off == before) ++cur.off;
  }
}

// Length of the rest of one argument: up to the next comma or line break at
// the outer level, literals and groups taken whole.
std::size_t Interp::ArgumentExtent(const Pos& from) {
  Pos cur = from;
  while (!cur.atEnd()) {
    unsigned char c = cur.ch();
    if (c == ',' || c == '\r' || c == '\n') break;
    if (IsLiteralStart(c, cur.ch(1)))
      ReadStringLiteral(cur);
    else if (c == '(')
      ReadParenGroup(cur);
    else
      cur.off += CharLen(*cur.text, cur.off);
  }
  return cur.off - from.off;
}

}  // namespace moruka
