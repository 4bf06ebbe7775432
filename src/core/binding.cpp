// Argument binding and word invocation: the terms of a sentence are matched
// to a word's argument pattern by their particles; an omitted first argument
// comes from それ; the routine of the command id runs and leaves its result
// in それ; errors inside a routine are wrapped with the word's name.
#include <cmath>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"

namespace moruka {

namespace {

// The items of a pattern: each trimmed, one leading "?" removed.
void PatternItems(std::string_view pattern, std::vector<std::string>& items) {
  items.clear();
  if (Trim(pattern).empty()) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= pattern.size();) {
    if (i == pattern.size() || pattern[i] == ',') {
      std::string item = Trim(pattern.substr(start, i - start));
      if (!item.empty() && item[0] == '?') item.erase(0, 1);
      items.push_back(std::move(item));
      start = i + 1;
      ++i;
    } else {
      i += CharLen(pattern, i);
    }
  }
}

// True when the term ends with p, or with a particle that stands for it.
std::size_t ParticleMatchLength(std::string_view term, std::string_view p) {
  if (EndsWith(term, p)) return p.size();
  auto ends = [&](std::string_view a) { return EndsWith(term, a) ? a.size() : 0; };
  if (p == "と"_sj || p == "の"_sj) return ends("を"_sj);
  if (p == "を"_sj) {
    if (std::size_t n = ends("と"_sj)) return n;
    return ends("の"_sj);
  }
  if (p == "に"_sj) return ends("へ"_sj);
  if (p == "へ"_sj) return ends("に"_sj);
  return 0;
}

}  // namespace

// The common case of binding: the terms already stand in the pattern's
// order, each ending with its item's particle. Searching the stack from the
// top for each item from the last would take exactly these, so their
// particles are cut where they stand. False, with nothing changed, otherwise.
bool Interp::BindInOrder(const std::vector<std::string>& items) {
  const std::size_t n = items.size();
  if (ArgStack.size() != n || n > 8) return false;
  std::size_t cuts[8];
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& item = items[k];
    cuts[k] = item.empty() ? 0 : ParticleMatchLength(ArgStack[k], item);
    if (!PositionalBinding && !item.empty() && cuts[k] == 0) return false;
  }
  for (std::size_t k = 0; k < n; ++k) ArgStack[k].resize(ArgStack[k].size() - cuts[k]);
  return true;
}

void Interp::BindArguments(THashNode& w) {
  // Each word keeps the items of its pattern.
  if (w.Pattern != w.ItemsCacheOf) {
    PatternItems(w.Pattern, w.ItemsCache);
    w.ItemsCacheOf = w.Pattern;
  }
  const std::vector<std::string>& items = w.ItemsCache;
  const std::size_t n = items.size();
  if (n == ArgStack.size() + 1) {
    ArgStack.insert(ArgStack.begin(), PositionalBinding ? std::string("それ"_sj) : "それ"_sj + items[0]);
    FirstArgOmitted = true;
  } else {
    FirstArgOmitted = false;
  }
  if (ArgStack.size() < n)
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(w)}) + "\"" + w.Pattern +
               "\"の形式で指定してください。引数が少ないです。"_sj);
  if (BindInOrder(items)) return;
  std::vector<std::string> found(n);
  for (std::size_t k = n; k-- > 0;) {
    const std::string& item = items[k];
    bool ok = false;
    for (std::size_t s = ArgStack.size(); s-- > 0;) {
      std::string& term = ArgStack[s];
      std::size_t cut = item.empty() ? 0 : ParticleMatchLength(term, item);
      // Positional binding takes the top entry whatever its ending.
      if (!PositionalBinding && !item.empty() && cut == 0) continue;
      if (cut) term.resize(term.size() - cut);
      found[k] = std::move(term);
      ArgStack.erase(ArgStack.begin() + static_cast<std::ptrdiff_t>(s));
      ok = true;
      break;
    }
    if (!ok)
      RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(w)}) + "\"" + w.Pattern +
                 Fill("\"の形式で指定してください。\"%s\""_sj, {item}));
  }
  for (std::string& f : found) ArgStack.push_back(std::move(f));
  if (ArgStack.size() > 5000) RaiseError("スタックが一杯になりました。ラベルなどに再帰呼び出しがないか確認！"_sj);
}

void Interp::DispatchCommand(THashNode& w, const std::string* written) {
  // "\\12" (a command by its number) names no word: the record's name serves.
  if (written && (written->empty() || (*written)[0] == '\\')) written = nullptr;
  const std::string name = written ? *written : w.Name;
  struct RestoreWord {
    const THashNode*& slot;
    const THashNode* saved;
    const std::string*& writtenSlot;
    const std::string* savedWritten;
    ~RestoreWord() {
      slot = saved;
      writtenSlot = savedWritten;
    }
  } restoreWord{runningWord_, runningWord_, runningWritten_, runningWritten_};
  runningWord_ = &w;
  runningWritten_ = written;
  BindArguments(w);
  try {
    WordRoutine fn = (w.Id >= 0 && w.Id <= kMaxCommandId) ? (*routines_)[w.Id] : nullptr;
    if (!fn) RaiseError("\"%s\":もるか命令のリンク切れ。作者へ報告を！"_sj, {name});
    if (!windowSystemPrepared_ && (*windowWords_)[static_cast<std::size_t>(w.Id)]) {
      windowSystemPrepared_ = true;
      host_.PrepareWindowSystem();
    }
    fn(*this, w);
  } catch (const EMoru&) {
    RaiseError("『"_sj + name + "』命令の実行中にエラー。"_sj);
  } catch (const EPlain& e) {
    if (e.invalid_operation) throw;
    RaiseError("『"_sj + name + "』命令の実行中にエラー。理由は、"_sj + EmbeddedMessage(e.message()));
  } catch (const std::bad_alloc&) {
    RaiseError("『"_sj + name + "』命令の実行中にエラー。理由は、メモリが足りません"_sj);
  }
}

void Interp::CallForeign(THashNode& w) {
  if (!foreignCall_) RaiseError("\"%s\":もるか命令のリンク切れ。作者へ報告を！"_sj, {w.Name});
  BindArguments(w);
  foreignCall_(*this, w);
}

std::string Interp::PopRaw() {
  // A routine asked for more than binding gave it (a command read as a term,
  // "\\12" alone): the word's own argument error, never a read past the stack.
  if (ArgStack.empty())
    RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {runningWord_ ? WordName(*runningWord_) : std::string()});
  std::string t = std::move(ArgStack.back());
  ArgStack.pop_back();
  return t;
}

std::string Interp::GetArgText() { return EvaluateTerm(PopRaw()); }

const TValue* Interp::PopArgVariable() {
  if (ArgStack.empty()) return nullptr;
  THashNode* r = PlainVariable(ArgStack.back());
  if (!r) return nullptr;
  ArgStack.pop_back();
  LastKind = r->Tag;
  return &r->Value;
}

Num Interp::GetArgNumber() { return TextToNumber(GetArgText()); }

int Interp::GetArgInt() { return ToInt32(std::trunc(GetArgNumber())); }

THashNode* Interp::RequireObjectWord(bool create) {
  std::string name = PopRaw();
  name = Unquote(name);
  if (THashNode* w = Words.Find(name, false)) return w;
  if (create) return CreateGlobalVariable(name, "", "", RunDepth());
  RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {name});
}

void Interp::SetResult(std::string value, std::string tag) {
  vSore->Value = std::move(value);
  LastKind = std::move(tag);
}

void Interp::SetResultNumber(Num v) {
  vSore->Value = FormatNumber(CheckedNumber(v));
  vSore->Tag = kTagNumber;
  LastKind = kTagNumber;
}

void Interp::SetResultText(std::string v) {
  vSore->Value = std::move(v);
  vSore->Tag = kTagText;
  LastKind = kTagText;
}

}  // namespace moruka
