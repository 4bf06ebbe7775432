// Control flow: blocks are read from the program text when their construct
// runs (a parenthesised group, which may span lines, or the rest of the
// sentence), copied, and entered; a run-control entry says what happens when
// the cursor reaches the end of the copy: go on, iterate, or return.
#include <cmath>
#include <functional>
#include <utility>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"

namespace moruka {

bool TRunControlStack::Pop(TRunControl& out) {
  if (current_.empty()) return false;
  out = std::move(current_.back());
  current_.pop_back();
  return true;
}

// The stacks of nested runs keep their storage for the next nested run: a
// call from an expression in a loop allocates no stack of its own.
void TRunControlStack::PushContext() {
  saved_.push_back(std::move(current_));
  current_.clear();
  if (!spare_.empty()) {
    current_.swap(spare_.back());
    spare_.pop_back();
  }
}

void TRunControlStack::PopContext() {
  if (saved_.empty()) return;
  current_.clear();
  if (spare_.size() < kSpare && current_.capacity() > 0) spare_.push_back(std::move(current_));
  current_ = std::move(saved_.back());
  saved_.pop_back();
}

std::size_t TRunControlStack::CallDepth() const {
  auto calls = [](const std::vector<TRunControl>& entries) {
    std::size_t n = 0;
    for (const TRunControl& e : entries) n += e.ControlKind == rcCall || e.ControlKind == rcEvent;
    return n;
  };
  std::size_t depth = calls(current_) + saved_.size();
  for (const auto& entries : saved_) depth += calls(entries);
  return depth;
}

void TRunControlStack::ClearAll() {
  current_.clear();
  saved_.clear();
}

namespace {

bool IsKanjiCode(unsigned code) { return code >= 0x889F; }

}  // namespace

// A branch keyword at cur: ならば, なら, 違(えば) or でなければ, compared as
// prefixes. 違 does not begin a keyword right after a kanji (相違). なら is
// still found inside a word such as さよなら: write such words in quotes.
bool Interp::AtBranchKeyword(const Pos& cur) const { return BranchKeywordLength(cur, 0) > 0; }

std::size_t Interp::BranchKeywordLength(const Pos& cur, unsigned prevCode) const {
  for (std::string_view kw :
       {std::string_view("ならば"_sj), std::string_view("なら"_sj), std::string_view("でなければ"_sj)})
    if (cur.startsWith(kw)) return kw.size();
  if (IsKanjiCode(prevCode)) return 0;
  for (std::string_view kw : {std::string_view("違えば"_sj), std::string_view("違"_sj)})
    if (cur.startsWith(kw)) return kw.size();
  return 0;
}

void Interp::RunNested(const std::function<void()>& enter) {
  CheckRunNestingRoom();
  const Pos savedCursor = Cursor;
  const std::string savedFile = ProgramFile;
  const int savedLine = CurrentLine;
  RunStack.PushContext();
  try {
    enter();
    RunLoop();
  } catch (...) {
    RunStack.PopContext();
    Cursor = savedCursor;
    ProgramFile = savedFile;
    CurrentLine = savedLine;
    throw;
  }
  RunStack.PopContext();
  ProgramFile = savedFile;
  CurrentLine = savedLine;
  if (StopRequested || closeRequested_) {
    // The run ended inside: the sentence around it must not read on.
    Cursor = Pos();
    throw RunStopped{};
  }
  Cursor = savedCursor;
}

void Interp::ReadBlock(TRunControl& e, Pos& cur) {
  SkipGaps(cur);
  if (!cur.atEnd() && (cur.ch() == '\r' || cur.ch() == '\n')) {
    // The end of the construct's own line, before its block runs.
    if (LineEndHook && HearLineEnd(cur)) throw RunStopped{};
    ConsumeLineBreak(cur);
    SkipGaps(cur);
  }
  e.Start = cur;
  e.FileName = ProgramFile;
  e.Line = CurrentLine;
  if (!cur.atEnd() && cur.ch() == '(') {
    e.Start.off = cur.off + 1;
    e.Body = ReadParenGroupText(cur);
  } else {
    e.Body = ReadRestOfSentenceText(cur);
  }
  // A body is read again in every iteration: it remembers what was read in it.
  if (!e.Body->rememberCuts) e.Body = MakeProgramText(*e.Body);
  e.HasBlock = true;
  e.Continue = cur;
}

void Interp::ReadBlockAndSkip(TRunControl& e, Pos& cur) {
  ReadBlock(e, cur);
  SkipGaps(cur);
  if (!cur.atEnd() && cur.ch() == ';') {
    ++cur.off;
    SkipGaps(cur);
  }
  while (!cur.atEnd() && (cur.ch() == '\r' || cur.ch() == '\n')) {
    ConsumeLineBreak(cur);
    SkipGaps(cur);
  }
}

void Interp::EnterBlock(TRunControl& e, RcKind kind, const Pos& after) {
  e.ControlKind = kind;
  e.Continue = after;
  Pos body(e.Body, 0);
  CurrentLine = e.Line;
  RunStack.Push(std::move(e));
  Cursor = body;
}

void Interp::SetLoopCount(int64_t n) {
  // Kept as the number: its text is written only when a pass reads it.
  vKaisu->Value.SetInteger(n);
  if (vKaisu->Tag != kTagNumber) vKaisu->Tag = kTagNumber;
}

void Interp::ReturnFrom(TRunControl& e) {
  Cursor = e.Start;
  // The caller's line end was heard before the call: not again on return.
  if (LineEndHook) HeardAt = Cursor;
  ProgramFile = e.FileName;
  CurrentLine = e.Line;
  Words.PopScope();
  if (e.Saved) {
    ArgStack = std::move(e.Saved->args);
    LastKind = std::move(e.Saved->lastKind);
    CondValue = e.Saved->condValue;
    if (vSore) {
      vSore->Value = std::move(e.Saved->sore);
      vSore->Tag = std::move(e.Saved->soreTag);
    }
  }
  // Back into a handler queued under this one: it starts now.
  if (e.Hooks && e.Hooks->thenStart) std::exchange(e.Hooks->thenStart, nullptr)();
}

// A loop that goes round again: its entry stays on the stack and only its
// counter moves (no copy of the entry per pass).
bool Interp::NextPassInPlace() {
  TRunControl* top = RunStack.Top();
  if (!top) return false;
  TRunControl& e = *top;
  const int64_t pass = e.Counter + 1;
  switch (e.ControlKind) {
    case rcRepeat:
    case rcCount:
      if (e.Counter >= e.Limit) return false;
      break;
    case rcEach:
      if (e.Counter >= static_cast<int64_t>(e.Items->size())) return false;
      break;
    default:
      return false;
  }
  e.Counter = pass;
  ++Paths.inPlacePasses;
  const std::size_t depth = RunStack.Depth();
  try {
    if (e.ControlKind == rcRepeat) {
      SetLoopCount(pass);
    } else if (e.ControlKind == rcCount) {
      char digits[24];
      SetVar(e.Item, std::string(IntDigits(pass, digits)), kTagNumber);
    } else {
      SetResult((*e.Items)[static_cast<std::size_t>(pass - 1)], kTagText);
      SetLoopCount(pass);
    }
  } catch (...) {
    // As when the entry was taken off to go round: a failed pass leaves the loop.
    TRunControl gone;
    if (RunStack.Depth() == depth) RunStack.Pop(gone);
    throw;
  }
  if (RunStack.Depth() < depth) return true;
  const TRunControl& now = RunStack.Peek(depth - 1);
  Cursor = Pos(now.Body, 0);
  CurrentLine = now.Line;
  return true;
}

void Interp::PopRunControl() {
  try {
    if (NextPassInPlace()) return;
    TRunControl e;
    if (!RunStack.Pop(e)) return;
    switch (e.ControlKind) {
      case rcThen:
      case rcElse:
      case rcCase:
      // A counted or walking loop is taken off only when it has ended: its
      // passes go round in place.
      case rcRepeat:
      case rcCount:
      case rcEach:
        Cursor = e.Continue;
        break;
      case rcWhile: {
        std::string r = EvaluateExpressionText(e.Condition);
        if (std::trunc(TextToNumber(r)) != 0) {
          ++e.Counter;
          SetLoopCount(e.Counter);
          Cursor = Pos(e.Body, 0);
          CurrentLine = e.Line;
          RunStack.Push(std::move(e));
        } else {
          Cursor = e.Continue;
        }
        break;
      }
      case rcCall:
      case rcEvent:
        ReturnFrom(e);
        break;
      default:
        RaiseError("特定できないシステムエラーです(ToT)\"CheckRunControl\"で未定義の構文があります。"_sj);
    }
  } catch (const EMoru& ex) {
    RaiseError("実行制御でエラー。"_sj + EmbeddedMessage(ex.message()) + ".制御スタック："_sj + IntText(RunDepth()));
  } catch (const EPlain& ex) {
    RaiseError("実行制御でエラー。"_sj + EmbeddedMessage(ex.message()) + ".制御スタック："_sj + IntText(RunDepth()));
  }
}

// ---- もし ----

std::string Interp::ReadConditionText(Pos& cur) {
  SkipGaps(cur);
  std::size_t begin = cur.off;
  const std::string& t = *cur.text;
  unsigned prev = 0;
  for (;;) {
    unsigned char c = cur.ch();
    if (IsLiteralStart(c, cur.ch(1))) {
      ReadStringLiteral(cur);
      prev = 0;
      continue;
    }
    if (cur.atEnd()) RaiseError("条件分岐の終端文字を認識できませんでした。"_sj);
    if (c == '\r' || c == '\n') {
      ConsumeLineBreak(cur);
      SkipGaps(cur);
      if (AtBranchKeyword(cur)) break;
      RaiseError("条件分岐の終端文字を認識できませんでした。"_sj);
    }
    if (BranchKeywordLength(cur, prev)) break;
    prev = DoubleCode(t, cur.off);
    cur.off += CharLen(t, cur.off);
  }
  return t.substr(begin, cur.off - begin);
}

// The condition of もし at cur, rewritten as an expression. It depends on the
// text alone, so it is remembered at its position (unless it spans a line
// break, whose reading moves the current line).
TextPtr Interp::ConditionAt(Pos& cur) {
  const TextPtr text = cur.text;
  return RememberedSlice(
      cur, kSliceCondition, [&] { return RewriteCondition(ReadConditionText(cur)); },
      [&](std::size_t start, std::size_t end) { return WithinOneLine(*text, start, end); });
}

std::string Interp::RewriteCondition(std::string_view condView) {
  TextPtr text = MakeText(std::string(condView));
  Pos cur(text, 0);
  auto readPhrase = [&]() -> std::string {
    SkipGaps(cur);
    std::size_t begin = cur.off;
    while (!cur.atEnd()) {
      unsigned char c = cur.ch();
      if (c == ' ' || c == ',' || c == 0xA4) break;
      if (c == '"' || c == '`') {
        try {
          ReadStringLiteral(cur);
        } catch (const EMoru& e) {
          RaiseError("条件分岐で文字列の取得に失敗。"_sj + EmbeddedMessage(e.message()));
        }
        break;
      }
      if (c == '@' && cur.ch(1) == '@') {
        ReadStringLiteral(cur);
        continue;
      }
      if (c == '(') {
        try {
          ReadParenGroup(cur);
        } catch (const EMoru& e) {
          RaiseError("条件分岐で括弧の取得に失敗。"_sj + EmbeddedMessage(e.message()));
        }
        break;
      }
      cur.off += CharLen(*text, cur.off);
    }
    return text->substr(begin, cur.off - begin);
  };
  auto endsWith = [](const std::string& s, std::string_view e) {
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
  };
  std::string expr;
  for (;;) {
    std::string p = readPhrase();
    if (p.empty()) break;
    if (p.rfind("かつ"_sj, 0) == 0) {
      expr += " && " + p.substr(4);
    } else if (p.rfind("または"_sj, 0) == 0) {
      expr += " || " + p.substr(6);
    } else if (endsWith(p, "が"_sj)) {
      std::string a = p.substr(0, p.size() - 2);
      std::string b = readPhrase();
      if (endsWith(b, "以上"_sj))
        expr += a + ">=" + b.substr(0, b.size() - 4);
      else if (endsWith(b, "以下"_sj))
        expr += a + "<=" + b.substr(0, b.size() - 4);
      else if (endsWith(b, "と等しい"_sj))
        expr += a + "=" + b.substr(0, b.size() - 8);
      else
        expr += a + "=" + b;
    } else {
      expr += p;
    }
  }
  return expr;
}

namespace {

// A condition's value as もし takes it: 0 alone is false.
int ConditionTruth(const std::string& r) {
  int64_t n;
  return (ParseIntegerText(r, n) && n == 0) ? 0 : 1;
}

}  // namespace

void Interp::IfStatement(Pos& cur) {
  // Reading has a side the debugger hears (the line end before a block on
  // the next line): with a line hook the construct is always read.
  std::shared_ptr<const IfShape>* record = nullptr;
  if (cur.text->rememberCuts && !LineEndHook) {
    auto& shapes = cur.text->ifShapes;
    if (!shapes) shapes = std::make_unique<std::unordered_map<std::size_t, std::shared_ptr<const IfShape>>>();
    auto [it, fresh] = shapes->try_emplace(cur.off);
    if (it->second) {
      const std::shared_ptr<const IfShape> shape = it->second;  // kept while its blocks are copied
      RunIfShape(*shape, cur);
      return;
    }
    // Recorded on the second pass: a construct run once is not worth it.
    if (!fresh && shapes->size() < kRememberedPerText) record = &it->second;
  }
  IfShape shape;
  std::vector<IfShape::Branch>& branches = shape.branches;
  TRunControl& elseBlock = shape.elseBlock;
  int chosen = -1;  // the branch taken, once one is
  auto consume = [&](std::size_t n) {
    cur.off += n;
    SkipGaps(cur);
  };
  for (;;) {
    IfShape::Branch b;
    TextPtr cond = ConditionAt(cur);
    b.condition = cond;
    b.after = cur.off;
    b.line = CurrentLine;
    // Each condition up to the one taken is evaluated where it stands (its
    // errors name its own line), before the block after it is read.
    int truth = -1;
    if (chosen < 0) {
      truth = ConditionTruth(EvaluateExpressionOn(cond));
      CondValue = truth;
    }
    if (cur.startsWith("ならば"_sj) || cur.startsWith("なら"_sj)) {
      consume(BranchKeywordLength(cur, 0));
      ReadBlockAndSkip(b.block, cur);
    } else if (cur.startsWith("でなければ"_sj)) {
      consume(BranchKeywordLength(cur, 0));
      ReadBlockAndSkip(b.block, cur);
      b.takesTrue = false;
    }
    if (truth >= 0 && (truth == 1) == b.takesTrue) chosen = static_cast<int>(branches.size());
    branches.push_back(std::move(b));
    if (cur.startsWith("違"_sj) || cur.startsWith("でなければ"_sj)) {
      cur.skip("違えば"_sj) || cur.skip("違"_sj) || cur.skip("でなければ"_sj);
      for (;;) {
        SkipGaps(cur);
        if (!cur.atEnd() && (cur.ch() == '\r' || cur.ch() == '\n'))
          ConsumeLineBreak(cur);
        else
          break;
      }
      if (cur.skip("もし"_sj)) {
        SkipGaps(cur);
        if (branches.size() > 63) RaisePlain("もしの条件が長すぎます。"_sj);
        continue;
      }
      ReadBlockAndSkip(elseBlock, cur);
    }
    break;
  }
  shape.end = cur.off;
  shape.endLine = CurrentLine;
  TRunControl* block = chosen >= 0 ? &branches[chosen].block : &elseBlock;
  if (record) *record = std::make_shared<const IfShape>(shape);
  if (block->HasBlock) EnterBlock(*block, rcThen, cur);
  CondValue = -1;
}

// A construct read before: the same conditions evaluated at the same places
// and lines, then the cursor, the line and the block as reading left them.
void Interp::RunIfShape(const IfShape& shape, Pos& cur) {
  const TRunControl* block = &shape.elseBlock;
  for (const IfShape::Branch& b : shape.branches) {
    cur.off = b.after;
    CurrentLine = b.line;
    const int truth = ConditionTruth(EvaluateExpressionOn(b.condition));
    CondValue = truth;
    if ((truth == 1) == b.takesTrue) {
      block = &b.block;
      break;
    }
  }
  cur.off = shape.end;
  CurrentLine = shape.endLine;
  if (block->HasBlock) {
    TRunControl e = *block;
    e.FileName = ProgramFile;
    EnterBlock(e, rcThen, cur);
  }
  CondValue = -1;
}

void Interp::IfBranch(Pos& cur, bool keyword) {
  SkipGaps(cur);
  if (!cur.atEnd() && (cur.ch() == '\r' || cur.ch() == '\n')) {
    ConsumeLineBreak(cur);
    SkipGaps(cur);
  }
  TRunControl thenBlock, elseBlock;
  if (!keyword) {
    ReadBlockAndSkip(thenBlock, cur);
  } else if (cur.startsWith("なら"_sj)) {
    cur.skip("ならば"_sj) || cur.skip("なら"_sj);
    SkipGaps(cur);
    ReadBlockAndSkip(thenBlock, cur);
  }
  if (cur.startsWith("違"_sj) || cur.startsWith("でなければ"_sj)) {
    cur.skip("違えば"_sj) || cur.skip("違"_sj) || cur.skip("でなければ"_sj);
    SkipGaps(cur);
    if (cur.skip("もし"_sj)) {
      RaiseError("もしを多重構造にするときは、()で範囲を括ってください。"_sj);
    }
    ReadBlock(elseBlock, cur);
  }
  TRunControl* chosen = CondValue == 1 ? &thenBlock : CondValue == 0 ? &elseBlock : nullptr;
  if (chosen && chosen->HasBlock) {
    EnterBlock(*chosen, CondValue == 1 ? rcThen : rcElse, cur);
    CondValue = -1;
  }
}

// ---- cases and repetitions ----

void Interp::CaseTerm(const std::string& x, Pos& cur) {
  TRunControl e;
  ReadBlock(e, cur);
  auto endsWith = [&](std::string_view s) {
    return x.size() >= s.size() && x.compare(x.size() - s.size(), s.size(), s) == 0;
  };
  bool match = false;
  if (PendingCase != kNoCase) {
    if (x == "その他"_sj)
      match = true;
    else if (endsWith("以上"_sj))
      match = TextToNumber(PendingCase) >= TextToNumber(EvaluateTerm(x.substr(0, x.size() - 4)));
    else if (endsWith("以下"_sj))
      match = TextToNumber(PendingCase) <= TextToNumber(EvaluateTerm(x.substr(0, x.size() - 4)));
    else
      match = EvaluateTerm(x) == PendingCase;
  }
  if (match) {
    PendingCase = kNoCase;
    EnterBlock(e, rcCase, cur);
  }
}

void Interp::RepeatCount(const std::string& countTerm, Pos& cur) {
  int64_t count;
  if (!ParseIntegerText(EvaluateTerm(countTerm), count)) count = -1;
  TRunControl e;
  ReadBlock(e, cur);
  if (count > 0) {
    e.Limit = count;
    e.Counter = 1;
    SetLoopCount(1);
    EnterBlock(e, rcRepeat, cur);
  }
}

void Interp::CallLabel(THashNode& label) {
  if (label.Pattern.find_first_not_of(" \t\r\n") != std::string::npos) {
    BindArguments(label);
    std::size_t n = 0;
    for (char c : label.Pattern)
      if (c == '?') ++n;
    if (n > 0 && n <= ArgStack.size()) {
      std::vector<std::string> terms(std::make_move_iterator(ArgStack.end() - static_cast<std::ptrdiff_t>(n)),
                                     std::make_move_iterator(ArgStack.end()));
      ArgStack.resize(ArgStack.size() - n);
      FuncArgs.clear();
      for (const std::string& t : terms) FuncArgs.push_back(EvaluateTerm(t));
    }
  }
  TRunControl e;
  e.ControlKind = rcCall;
  e.FileName = ProgramFile;
  e.Line = CurrentLine;
  ProgramFile = label.Tag;
  e.Start = Cursor;
  e.Continue = label.Target;
  Words.PushScope();
  RunStack.Push(std::move(e));
  Cursor = label.Target;
}

void Interp::JumpToLabel(const std::string& name) {
  THashNode* w = Words.Find(name, false);
  if (!w || w->Kind != kLabel) RaiseError("未定義のラベル\"%s\"に、ジャンプしようとしました。"_sj, {name});
  Cursor = w->Target;
  ProgramFile = w->Tag;
}

}  // namespace moruka
