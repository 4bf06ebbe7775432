// The control words, kept beside the interpreter whose cursor, stacks and
// scopes they move: variables and the dictionary, loops, labels and calls,
// blocks and local scopes, errors, もるかする and the end of the run.
#include "core/control_words.h"

#include <algorithm>
#include <cmath>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"

namespace moruka {

namespace {

// Both quote characters count; an empty term is never quoted. LocalVariable and Call evaluate the
// term only when this holds, and use it as a name otherwise.
bool IsQuoted(const std::string& s) { return !s.empty() && (s[0] == '"' || s[0] == '`'); }

// ---- dictionary and variables ----

void LocalVariable(Interp& in, THashNode&) {
  std::string arg = in.PopRaw();
  // Binding puts それ in front of the terms when the first argument is left out, so FirstArgOmitted
  // also catches the case where それ was not written.
  if (arg == "それ"_sj || in.FirstArgOmitted) RaiseError("変数『それ』はローカル変数として使えません。"_sj);
  std::vector<std::string> names;
  // A quoted argument is evaluated and each trimmed line becomes one name. For example, a text
  // with the lines "a" and " b" declares a and b. An unquoted term is taken as the name as
  // written.
  if (IsQuoted(arg)) {
    std::vector<std::string> lines;
    SplitLines(in.EvaluateTerm(arg), lines);
    for (const std::string& l : lines) names.push_back(Trim(l));
  } else {
    names.push_back(arg);
  }
  for (const std::string& n : names) {
    auto r = std::make_unique<THashNode>(n, kVariable);
    // Id holds the run depth less one. ListVariables compares the same field with its level.
    r->Id = static_cast<int>(in.RunDepth()) - 1;
    in.Words.AddLocal(std::move(r));
  }
}

// The variable named by the argument for the kind-changing words; created
// global with `initial` when missing; reserved words refused.
THashNode* KindTarget(Interp& in, const std::string& initial) {
  // The raw term is the name; it is not unquoted. A missing name becomes a global with the given
  // initial value and an empty tag.
  std::string name = in.PopRaw();
  THashNode* w = in.Words.Find(name, false);
  if (!w) return in.CreateGlobalVariable(name, initial, "", static_cast<int>(in.RunDepth()));
  if (w->Reserved) RaiseError("オブジェクト\"%s\"は、既に存在するので、作成できません。"_sj, {name});
  return w;
}

// A dictionary is first flattened to its text. The record then becomes a number-tagged variable,
// and an empty value is set to "0".
void AsNumber(Interp& in, THashNode&) {
  THashNode* w = KindTarget(in, "0");
  if (w->Kind == kDictionary) {
    w->Value = w->Dict ? w->Dict->AsText() : std::string();
    w->Dict.reset();
  }
  w->Tag = kTagNumber;
  w->Kind = kVariable;
  if (w->Value.empty()) w->Value = "0";
}

void AsText(Interp& in, THashNode&) {
  THashNode* w = KindTarget(in, "");
  if (w->Kind == kDictionary) {
    w->Value = w->Dict ? w->Dict->AsText() : std::string();
    w->Dict.reset();
  }
  w->Tag = kTagText;
  w->Kind = kVariable;
}

// A variable's value is loaded as dictionary text. An existing dictionary keeps its table, or gets
// an empty one if it has none. Any other kind is refused.
void AsDictionary(Interp& in, THashNode&) {
  THashNode* w = KindTarget(in, "");
  if (w->Kind == kVariable) {
    w->Dict = std::make_unique<THash>();
    w->Dict->LoadText(w->Value, static_cast<int>(in.RunDepth()));
    w->Value.clear();
  } else if (w->Kind == kDictionary) {
    if (!w->Dict) w->Dict = std::make_unique<THash>();
    w->Value.clear();
  } else {
    RaiseError(Fill("\"%s\"は、文法が正しくないため、実行できません。"_sj, {w->Name}) + "変更できません！"_sj);
  }
  w->Tag = kTagDictionary;
  w->Kind = kDictionary;
}

void CopyWord(Interp& in, THashNode&) {
  // The target is popped first because the last argument is on top of the stack. The source must
  // exist, and the target is created when missing.
  std::string target = Unquote(in.PopRaw());
  std::string source = Unquote(in.PopRaw());
  THashNode* src = in.Words.Find(source, false);
  if (!src) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {source});
  THashNode* dst = in.Words.Find(target, false);
  if (dst && dst->Reserved) RaiseError("\"%s\"は予約語なので、登録できません。"_sj, {target});
  if (!dst) dst = in.CreateGlobalVariable(target, "", "", static_cast<int>(in.RunDepth()));
  // Copying a word onto itself does nothing.
  if (dst == src) return;
  dst->CopyFieldsFrom(*src);
  in.Words.Touch();
}

void Rename(Interp& in, THashNode&) {
  // The spec lists the new items and then the new name, separated by spaces or commas. It is made
  // half-width, and one trailing ';' is dropped.
  std::string spec = in.PopRaw();
  std::string oldName = Unquote(in.PopRaw());
  THashNode* w = in.Words.Find(oldName, true);
  if (!w) RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {oldName});
  std::string text = Unquote(spec);
  if (!text.empty() && text.back() == ';') text.pop_back();
  text = ToHalfWidthText(text);
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i <= text.size();) {
    if (i == text.size() || text[i] == ' ' || text[i] == ',') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      ++i;
      continue;
    }
    std::size_t len = CharLen(text, i);
    piece.append(text, i, len);
    i += len;
  }
  std::size_t q = 0;
  for (char c : w->Pattern)
    if (c == '?') ++q;
  // There must be one piece for each '?' in the old pattern, plus the name. For example, the
  // pattern "?を,?に" with the spec "Aを,Bに,送る" gives the pattern "Aを,Bに" and the name 送る.
  if (pieces.size() != q + 1) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {oldName});
  std::string newName = pieces.back();
  std::string pattern;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) pattern += (i ? "," : "") + pieces[i];
  // Commands are stored under the name with its okurigana stripped, so the reserved-word check
  // uses that key.
  std::string key = w->Kind == kCommand ? StripOkurigana(newName) : newName;
  THashNode* existing = in.Words.Global().Find(key, false);
  if (existing && existing != w && existing->Reserved) RaiseError("\"%s\"は予約語なので、登録できません。"_sj, {key});
  // Rename in place: the record keeps its address, so nothing that refers to it dangles.
  std::unique_ptr<THashNode> rec = in.Words.Global().Detach(w);
  if (!rec) RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {oldName});
  rec->Name = key;
  rec->Pattern = pattern;
  in.Words.Add(std::move(rec));
}

void ListVariables(Interp& in, THashNode&) {
  std::string arg = in.GetArgText();
  // An empty argument means level 0. The value is clamped to ±1e9 before the int cast, so huge
  // numbers cannot overflow it.
  Num wanted = Trim(arg).empty() ? 0 : std::trunc(TextToNumber(arg));
  int level = wanted < -1e9L ? -1000000000 : wanted > 1e9L ? 1000000000 : static_cast<int>(wanted);
  std::string out;
  for (THashNode* r : in.Words.Global().AllRecords()) {
    if (r->Reserved || (r->Kind != kVariable && r->Kind != kDictionary)) continue;
    if (r->Id >= level) out += r->Name + "\r\n";
  }
  in.SetResultText(out);
}

// The target is popped first. Both names are created when missing. Only the value and tag are
// copied; the kind is not.
void AssignWord(Interp& in, THashNode&) {
  auto var = [&](std::string name) {
    name = Unquote(name);
    THashNode* w = in.Words.Find(name, false);
    return w ? w : in.CreateGlobalVariable(name, "", "", static_cast<int>(in.RunDepth()));
  };
  THashNode* to = var(in.PopRaw());
  THashNode* from = var(in.PopRaw());
  to->Value = from->Value;
  to->Tag = from->Tag;
}

// ---- control flow ----

void End(Interp& in, THashNode&) { in.DoEnd(); }
void WaitForEvents(Interp& in, THashNode&) { in.DoWait(); }

void Return(Interp& in, THashNode&) {
  // With no run-control entry, clearing the cursor ends the text being run.
  if (in.RunStack.Depth() == 0) {
    in.Cursor = Pos();
    return;
  }
  TRunControl e;
  // Blocks and loops above the nearest call or event are discarded, and ReturnFrom restores that
  // call's cursor, file and scope.
  while (in.RunStack.Pop(e)) {
    if (e.ControlKind == rcCall || e.ControlKind == rcEvent) {
      in.ReturnFrom(e);
      return;
    }
  }
  // No call below: a nested run (a label used as a value, an idle handler) just ends.
  if (in.RunStack.ContextCount() > 0) {
    in.Cursor = Pos();
    return;
  }
  RaiseError("「戻る」べき場所がありません。"_sj);
}

void Jump(Interp& in, THashNode&) {
  std::string name = in.PopRaw();
  // The search looks for a label line "*name" in enclosing block bodies, from the innermost out.
  // Blocks searched without a match stay popped. The first entry without a body is pushed back and
  // ends the search, and the global label is used instead.
  std::string pattern = "*" + name + "\r";
  TRunControl e;
  while (in.RunStack.Pop(e)) {
    if (e.HasBlock && e.Body) {
      std::size_t at = FindChar(*e.Body, pattern);
      if (at != std::string::npos) {
        in.Cursor = Pos(e.Body, at);
        // The entry goes back on the stack so the block ends and iterates as usual from the label.
        in.RunStack.Push(e);
        return;
      }
      continue;
    }
    in.RunStack.Push(e);
    break;
  }
  in.JumpToLabel(name);
}

void Call(Interp& in, THashNode&) {
  std::string name = in.PopRaw();
  // A quoted name is evaluated first, so the label can be chosen at run time.
  if (IsQuoted(name)) name = ToHalfWidthText(in.EvaluateTerm(name));
  THashNode* w = in.Words.Find(name, false);
  if (!w || w->Kind != kLabel) RaisePlain("ラベル\""_sj + QuoteInMessage(name) + "\"はありません。"_sj);
  in.CallLabel(*w);
}

void Break(Interp& in, THashNode&) {
  TRunControl e;
  // Conditional and case blocks are passed through. A call returns, a local scope is closed, and a
  // loop resumes after itself. With an empty stack nothing happens.
  while (in.RunStack.Pop(e)) {
    switch (e.ControlKind) {
      case rcThen:
      case rcElse:
      case rcCase:
        continue;
      case rcCall:
      case rcEvent:
        in.ReturnFrom(e);
        return;
      case rcLocal:
        in.Cursor = e.Continue;
        in.Words.PopScope();
        return;
      default:
        in.Cursor = e.Continue;
        return;
    }
  }
}

void Continue(Interp& in, THashNode&) {
  if (in.RunStack.Depth() == 0) {
    in.Cursor = Pos();
    return;
  }
  TRunControl e;
  // Continue drops the enclosing conditional blocks and hands the innermost other entry to
  // PopRunControl, as if its body had ended. A loop takes its next pass and a call returns. If
  // only conditionals were found, the last one popped is resumed after.
  while (in.RunStack.Pop(e)) {
    if (e.ControlKind != rcThen && e.ControlKind != rcElse && e.ControlKind != rcCase) break;
  }
  in.RunStack.Push(e);
  in.ProgramFile = e.FileName;
  in.PopRunControl();
}

void HereFrom(Interp& in, THashNode&) {
  Pos scan = in.Cursor;
  // The scan counts nested ここから so the matching ここまで is found. Literals are skipped, so keywords
  // inside strings do not count. Each keyword is four two-byte characters, hence 8.
  int depth = 1;
  while (true) {
    in.SkipGaps(scan);
    if (scan.atEnd()) RaisePlain("『ここまで』がないか、『ここから』と対応していません。"_sj);
    if (scan.startsWith("ここまで"_sj)) {
      scan.off += 8;
      if (--depth == 0) break;
    } else if (scan.startsWith("ここから"_sj)) {
      scan.off += 8;
      ++depth;
    } else if (IsLiteralStart(scan.ch(), scan.ch(1))) {
      in.ReadStringLiteral(scan);
    } else {
      scan.off += CharLen(*scan.text, scan.off);
    }
  }
  TRunControl e;
  e.ControlKind = rcLocal;
  // The cursor stays where it is, so the body runs in place. Continue holds the point after ここまで,
  // where Break resumes.
  e.Start = in.Cursor;
  e.Continue = scan;
  e.FileName = in.ProgramFile;
  in.RunStack.Push(e);
  in.Words.PushScope();
}

void HereTo(Interp& in, THashNode&) {
  TRunControl e;
  if (!in.RunStack.Pop(e)) return;
  // ここまで with an empty stack does nothing; any other entry on top is an error.
  if (e.ControlKind != rcLocal) RaisePlain("『ここから』と『ここまで』がうまく対応していません。"_sj);
  in.Words.PopScope();
}

// The program text a block word reads its condition and block from: there is
// none when the word is read as a value outside a running sentence.
Pos& BlockCursor(Interp& in, const THashNode& w) {
  if (in.Cursor.none()) RaiseError(Fill("\"%s\"は、文法が正しくないため、実行できません。"_sj, {in.WordName(w)}));
  return in.Cursor;
}

void If(Interp& in, THashNode& w) { in.IfStatement(BlockCursor(in, w)); }
void Nothing(Interp&, THashNode&) {}
void NaraAlone(Interp&, THashNode&) { RaiseError("条件文は、「もし～ならば」と対で使わなければなりません。"_sj); }
// The value is kept until a case term matches it (see CaseTerm).
void Switch(Interp& in, THashNode&) { in.PendingCase = in.GetArgText(); }

// A strict decimal: the whole trimmed text must be a number.
bool StrictNumber(const std::string& s, Num& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  // The whole text must parse. "  3.5 " is accepted, while "12abc" and infinities are refused.
  out = std::strtold(t.c_str(), &end);
  return end && *end == 0 && std::isfinite(out);
}

void CountLoop(Interp& in, THashNode& w) {
  Num end, start;
  // The arguments come off the stack in reverse: end, start, then the counter's name.
  if (!StrictNumber(in.GetArgText(), end)) RaiseError("\"%s\"には、数値を指定してください。"_sj, {in.WordName(w)});
  if (!StrictNumber(in.GetArgText(), start)) RaiseError("\"%s\"には、数値を指定してください。"_sj, {in.WordName(w)});
  std::string name = in.PopRaw();
  THashNode* var = in.Words.Find(name, false);
  if (!var)
    var = in.CreateGlobalVariable(name, "", "e", 0);
  else if (var->Kind != kVariable)
    RaiseError("\"%s\"の実行回数カウンターには、変数を指定してください。"_sj, {in.WordName(w)});
  int64_t e = ToInt64(std::trunc(end)), s = ToInt64(std::trunc(start));
  in.SkipGaps(BlockCursor(in, w));
  TRunControl entry;
  // The block is read even when it will not run, so the cursor moves past it. For example, from 3
  // to 1 runs nothing.
  in.ReadBlock(entry, in.Cursor);
  if (e < s) return;
  in.SetVar(var, IntText(s), kTagNumber);
  entry.Counter = s;
  entry.Limit = e;
  entry.Item = var;
  in.EnterBlock(entry, rcCount, in.Cursor);
}

void EachLoop(Interp& in, THashNode& w) {
  // The cursor is checked before anything is popped.
  BlockCursor(in, w);
  std::string arg = in.PopRaw();
  // A variable's lines are the ones its value keeps: walked without a copy.
  std::shared_ptr<const std::vector<std::string>> items;
  if (THashNode* v = in.Words.Find(arg, false)) {
    // A dictionary is walked by its names, and a variable by the lines of its value. Any other
    // term is evaluated and walked by its lines.
    if (v->Kind == kDictionary && v->Dict)
      items = TValue(v->Dict->NamesText()).LinesOf();
    else
      items = v->Value.LinesOf();
  } else {
    items = TValue(in.EvaluateTerm(arg)).LinesOf();
  }
  TRunControl e;
  in.ReadBlock(e, in.Cursor);
  // An empty list skips the block. Otherwise the first line goes into それ with the count at 1, and
  // NextPassInPlace walks the rest.
  if (items->empty()) return;
  e.Limit = static_cast<int64_t>(items->size());
  e.Counter = 1;
  in.SetResult((*items)[0], kTagText);
  in.SetLoopCount(1);
  e.Items = items;
  in.EnterBlock(e, rcEach, in.Cursor);
}

void WhileLoop(Interp& in, THashNode& w) {
  BlockCursor(in, w);
  // The condition is kept as text because PopRunControl evaluates it again after each pass.
  std::string cond = ToHalfWidthText(in.PopRaw());
  TRunControl e;
  in.ReadBlock(e, in.Cursor);
  if (cond.empty() || cond == "``") return;
  // A backquoted condition is unwrapped, and doubled backquotes become one: `a``b` becomes a`b.
  if (cond.size() >= 2 && cond.front() == '`' && cond.back() == '`') {
    std::string inner;
    for (std::size_t i = 1; i + 1 < cond.size(); ++i) {
      inner += cond[i];
      if (cond[i] == '`' && i + 2 < cond.size() && cond[i + 1] == '`') ++i;
    }
    cond = inner;
  }
  // The condition is checked once before the first pass; if it is false, the block is skipped.
  if (std::trunc(TextToNumber(in.EvaluateExpressionText(cond))) == 0) return;
  e.Counter = 1;
  e.Condition = cond;
  in.SetLoopCount(1);
  in.EnterBlock(e, rcWhile, in.Cursor);
}

void DefineFunction(Interp& in, THashNode&) {
  // The pattern is popped first, and the label must already exist.
  std::string pattern = ToHalfWidthText(in.GetArgText());
  THashNode* label = in.RequireObjectWord(false);
  label->Pattern = pattern;
  std::string key = StripOkurigana(label->Name);
  // When stripping okurigana changes the name, a separate copy is registered under the stripped
  // key. Later changes to one record do not reach the other.
  if (key != label->Name) {
    auto copy = std::make_unique<THashNode>(key, label->Kind);
    copy->CopyFieldsFrom(*label);
    in.Words.Add(std::move(copy));
  }
}

void GetArgs(Interp& in, THashNode&) {
  THashNode* w = in.RequireObjectWord(false);
  in.vSore->Tag = kTagText;
  // CallLabel fills FuncArgs. They are joined, trimmed, with "\r" and then cleared, so a second
  // read leaves the word unchanged.
  if (in.FuncArgs.empty()) return;
  std::string v;
  for (std::size_t i = 0; i < in.FuncArgs.size(); ++i) v += (i ? "\r" : "") + Trim(in.FuncArgs[i]);
  w->Value = v;
  in.FuncArgs.clear();
}

void GetArgN(Interp& in, THashNode&) {
  // The index is one-based. An index out of range gives empty text, and a missing word is created.
  Num n = std::trunc(in.GetArgNumber()) - 1;
  THashNode* w = in.RequireObjectWord(true);
  w->Value =
      (n >= 0 && n < static_cast<Num>(in.FuncArgs.size())) ? in.FuncArgs[static_cast<std::size_t>(n)] : std::string();
}

// ---- errors ----

void IgnoreErrors(Interp& in, THashNode&) {
  // IgnoreErrors and WarnErrors differ only in ErrorWarn. Both drop the handler and leave handler
  // mode.
  in.ErrorWarn = false;
  in.ErrorHandler = nullptr;
  in.InErrorHandler = false;
}

void WarnErrors(Interp& in, THashNode&) {
  in.ErrorWarn = true;
  in.ErrorHandler = nullptr;
  in.InErrorHandler = false;
}

void SetErrorHandler(Interp& in, THashNode&) {
  std::string name = in.PopRaw();
  THashNode* w = in.Words.Find(name, false);
  if (!w || w->Kind != kLabel) {
    // The handler is cleared before the error, so a bad name leaves no handler set.
    in.ErrorHandler = nullptr;
    RaiseError("未定義のラベル\"%s\"に、ジャンプしようとしました。"_sj, {name});
  }
  // Set again inside the handler, it stays the handler that is running: a
  // further error there goes to the dialog instead of entering it for ever.
  in.ErrorHandler = w;
}

void ResumeFromError(Interp& in, THashNode&) {
  // The cursor returns to ErrorResume and error-handler mode ends.
  in.Cursor = in.ErrorResume;
  in.InErrorHandler = false;
}

// ---- program text and the run ----

void RunString(Interp& in, THashNode&) { in.RunText(in.GetArgText()); }

void SetExitHandler(Interp& in, THashNode&) {
  std::string name = in.PopRaw();
  THashNode* w = in.Words.Find(name, false);
  if (w && w->Kind == kLabel) {
    in.ExitHandler = w;
    if (in.vNoExit) in.vNoExit->Value = "1";
    return;
  }
  // Any term that is not a label is evaluated. An empty value clears the handler; any other value
  // is an error.
  if (!in.EvaluateTerm(name).empty()) RaiseError("未定義のラベル\"%s\"に、ジャンプしようとしました。"_sj, {name});
  in.ExitHandler = nullptr;
  if (in.vNoExit) in.vNoExit->Value = "0";
}

}  // namespace

namespace {
// ならば and 違えば do nothing on their own because IfStatement consumes them while reading the
// construct. なら read alone is an error.
const WordDef kWords[] = {
    {"おわり"_sj, End},
    {"戻る"_sj, Return},
    {"飛ぶ"_sj, Jump},
    {"呼ぶ"_sj, Call},
    {"待機"_sj, WaitForEvents},
    {"ならば"_sj, Nothing},
    {"違えば"_sj, Nothing},
    {"名義変更"_sj, Rename},
    {"繰り返す"_sj, CountLoop},
    {"反復"_sj, EachLoop},
    {"もるかする"_sj, RunString},
    {"もし"_sj, If},
    {"エラーを無視"_sj, IgnoreErrors},
    {"エラー処理設定"_sj, SetErrorHandler},
    {"エラーを警告"_sj, WarnErrors},
    {"エラーから復帰"_sj, ResumeFromError},
    {"終了処理設定"_sj, SetExitHandler},
    {"数値として扱う"_sj, AsNumber},
    {"文字列として扱う"_sj, AsText},
    {"なら"_sj, NaraAlone},
    {"辞書として扱う"_sj, AsDictionary},
    {"抜ける"_sj, Break},
    {"単語コピー"_sj, CopyWord},
    {"条件分岐"_sj, Switch},
    {"変数名列挙"_sj, ListVariables},
    {"入れる"_sj, AssignWord},
    {"続ける"_sj, Continue},
    {"関数定義"_sj, DefineFunction},
    {"引数取得"_sj, GetArgs},
    {"ループ"_sj, WhileLoop},
    {"ここから"_sj, HereFrom},
    {"ここまで"_sj, HereTo},
    {"ローカル変数"_sj, LocalVariable},
    {"引数得る"_sj, GetArgN},
};

}  // namespace

const WordFamily kCoreFamily{"core", kWords, kNoState, kComputeOnly};

}  // namespace moruka
