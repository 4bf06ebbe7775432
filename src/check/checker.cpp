// The script checker. It walks the prepared text sentence by sentence with
// the interpreter's own readers (ReadWord, ReadStringLiteral, ReadEnding,
// ReadConditionText, RewriteCondition) over a dictionary holding the run's
// words, the script's labels and the names it binds, so words are cut as a
// run cuts them. Nothing is evaluated: a check warns only where the text
// alone shows the mistake.
#include "check/checker.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

std::vector<unsigned> Chars(std::string_view s) {
  std::vector<unsigned> out;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) {
    unsigned code = DoubleCode(s, i);
    out.push_back(code ? code : static_cast<unsigned char>(s[i]));
  }
  return out;
}

// Edit distance in characters (kana and kanji count one each).
std::size_t Distance(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

bool IsAsciiNameByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '$';
}

// The words whose arguments name variables they create or set.
const std::set<std::string>& NamingWords() {
  static const std::set<std::string> words = {
      "ローカル変数"_sj, "数値として扱う"_sj, "文字列として扱う"_sj, "辞書として扱う"_sj, "単語コピー"_sj,
      "入れる"_sj,       "代入"_sj,           "引数取得"_sj,         "引数得る"_sj,       "繰り返す"_sj,
      "繰返す"_sj,       "繰り返し"_sj,       "関数定義"_sj};
  return words;
}

class Checker {
 public:
  Checker(Interp& in, std::string file, const std::string& source) : in_(in), file_(std::move(file)), source_(source) {}
  std::vector<Finding> Run(const WordSource& words);

 private:
  struct Term {
    std::size_t at = 0;  // prepared offset
    std::string word;    // a plain word as read (empty for literals, numbers, groups)
    std::string note;    // a warning about it, said when the sentence ends
    std::string ending;  // the particle after it
  };
  void EndSentence();
  void Walk();
  void Step(Pos& cur);
  void WordStep(Pos& cur, std::size_t start, const std::string& w);
  void CallArguments(const std::string& w, std::size_t at, Pos& cur);
  void ArgumentCount(THashNode* f, std::size_t at, std::size_t given);
  void SentenceCall(THashNode* f, std::size_t at);
  void Assignment(const std::string& name, std::size_t nameAt, Pos& cur);
  void CheckValue(Pos cur);
  void SkipToValueEnd(Pos& cur) const;
  std::string SourceText(std::size_t begin, std::size_t end) const;
  bool EndsWithVerb(const std::string& text) const;
  bool SkipValueTerm(Pos& cur);
  void Condition(Pos& cur);
  void Verb(const std::string& w);
  void Argument(Term& t);
  std::string Misspelt(const std::string& name) const;
  void Bind(const std::string& name);
  std::string Suggestion(const std::string& name) const;
  bool Warn(std::size_t at, const std::string& message, bool error = false);
  void Note(std::size_t at, const std::string& message);
  void NeverRead();
  void NeverReached();
  void FindMentions();
  std::size_t Mentions(const std::string& name, std::size_t skipFrom, std::size_t skipTo) const;
  std::vector<std::pair<std::size_t, std::size_t>> LinesBefore(std::size_t labelAt) const;
  bool FlowsInto(std::size_t labelAt) const;
  void Locate(std::size_t at, int& line, int& column);
  std::string StripEnding(const std::string& w) const;

  Interp& in_;
  std::string file_;
  const std::string& source_;
  PrepareMap map_;
  TextPtr text_;
  bool reporting_ = false;
  bool dynamic_ = false;    // names may come from elsewhere (取り込む, もるかする)
  bool blockNext_ = false;  // a block may follow: a group there is walked into
  int depth_ = 0;           // groups walked into
  std::vector<Term> sentence_;
  std::set<std::string> bound_;
  std::set<std::string> declared_;  // named by a word that makes variables (ローカル変数 shadows a label)
  std::set<std::string> own_;       // the script's variables: names no word or label had
  std::set<std::pair<std::size_t, std::string>> said_;
  std::vector<std::pair<std::string, std::size_t>> assigned_;  // name, where (in the reporting walk)
  std::vector<std::pair<std::string, std::size_t>> labels_;    // name, where its * stands
  std::map<std::string, std::vector<std::size_t>> mentions_;   // where the names above stand
  bool computedJump_ = false;                                  // a jump or call to a label named by a value
  std::vector<Finding> out_;
  std::vector<std::size_t> lineStarts_;  // source offsets, made at the first finding
};

std::vector<Finding> Checker::Run(const WordSource& words) {
  in_.Words.Clear();
  words.AddWords(in_);
  in_.ProgramFile = file_;
  std::string text = source_;
  try {
    in_.PrepareSource(text, nullptr, &map_);
  } catch (const RunError& e) {
    Finding f{file_, in_.CurrentLine, 1, true, e.message()};
    std::size_t colon = f.message.find("): ");
    if (colon != std::string::npos) f.message = f.message.substr(colon + 3);
    return {f};
  }
  text_ = in_.AddProgramText(std::move(text));
  try {
    in_.ScanLabels(text_, file_);
  } catch (const RunError& e) {
    Warn(in_.Cursor.none() ? 0 : in_.Cursor.off, e.message(), true);
  }
  // 「 closing a 「…」 literal.
  for (std::size_t src : map_.kagiClosers) {
    auto it = std::lower_bound(map_.source.begin(), map_.source.end(), src);
    std::size_t at = static_cast<std::size_t>(it - map_.source.begin());
    std::string_view closer = std::string_view(source_).substr(src, CharLen(source_, src));
    Warn(at, Fill("「…」の中の%sで文字列が終わります(続きは文字列の外になります)。"
                  "中に「」や\"を書くには『…』で囲みます。"_sj,
                  {closer}));
  }
  // Names bound by the script, twice: a name added can change how words are cut.
  for (int pass = 0; pass < 2; ++pass) Walk();
  reporting_ = true;
  Walk();
  FindMentions();
  NeverRead();
  NeverReached();
  std::stable_sort(out_.begin(), out_.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return out_;
}

void Checker::Walk() {
  Pos cur(text_, 0);
  sentence_.clear();
  depth_ = 0;
  blockNext_ = false;
  while (!cur.atEnd()) {
    std::size_t before = cur.off;
    try {
      Step(cur);
    } catch (const RunError&) {
      // Reading failed here (an unclosed group): go on at the next line.
      while (!cur.atEnd() && cur.ch() != '\r' && cur.ch() != '\n') ++cur.off;
    }
    if (cur.off == before) ++cur.off;
  }
  EndSentence();
}

void Checker::Step(Pos& cur) {
  in_.SkipGaps(cur);
  if (cur.atEnd()) return;
  const std::string& t = *cur.text;
  unsigned char c = cur.ch();
  if (c == '\r' || c == '\n') {
    in_.ConsumeLineBreak(cur);
    EndSentence();
    return;  // a block may begin on the next line
  }
  const bool block = blockNext_;
  blockNext_ = false;
  std::size_t start = cur.off;
  if (c == '(') {
    Pos end = cur;
    std::string inner = in_.ReadParenGroup(end);
    if (block || inner.find('\r') != std::string::npos) {
      // A block: its sentences are walked like any others.
      ++cur.off;
      ++depth_;
      EndSentence();
    } else {
      cur = end;
      std::string ending = in_.ReadEnding(cur);
      sentence_.push_back({start, {}, {}, ending});
    }
    return;
  }
  if (c == ';' || c == ')') {
    if (c == ')' && depth_ > 0) --depth_;
    ++cur.off;
    EndSentence();
    return;
  }
  if (c == '?') {
    ++cur.off;
    blockNext_ = true;
    return;
  }
  if (c == '*') {
    if (reporting_) {
      std::size_t end = cur.off + 1;
      while (end < t.size() && t[end] != '(' && t[end] != '\r' && t[end] != '\n') end += CharLen(t, end);
      labels_.push_back({Trim(std::string_view(t).substr(cur.off + 1, end - cur.off - 1)), cur.off});
    }
    while (cur.off < t.size() && t[cur.off] != '\r' && t[cur.off] != '\n') cur.off += CharLen(t, cur.off);
    return;
  }
  if (IsLiteralStart(c, cur.ch(1))) {
    in_.ReadStringLiteral(cur);
    std::string ending = in_.ReadEnding(cur);
    sentence_.push_back({start, {}, {}, ending});
    return;
  }
  if (!IsLeadByte(c) && (IsWordDelimiter(c) || (c >= '0' && c <= '9'))) {
    ++cur.off;
    while (!cur.atEnd() && IsAsciiNameByte(cur.ch())) ++cur.off;
    std::string ending;
    if (!cur.atEnd() && !IsWordDelimiter(cur.ch())) {
      ending = in_.ReadEnding(cur);
      // 3回 and 10の時 take a block.
      blockNext_ = ending == "回"_sj || EndsWith(ending, "の時"_sj);
    }
    sentence_.push_back({start, {}, {}, ending});
    return;
  }
  std::string w = in_.ReadWord(cur);
  if (w.empty()) return;
  WordStep(cur, start, w);
}

void Checker::WordStep(Pos& cur, std::size_t start, const std::string& w) {
  if (w == "そして"_sj) {
    EndSentence();
    return;
  }
  Pos look = cur;
  in_.SkipGaps(look);
  const bool eq = !look.atEnd() && look.ch() == '=';
  // もし、…ならばS=1: the assignment after the branch word.
  for (std::string_view branch : {"ならば"_sj, "違えば"_sj})
    if (eq && sentence_.empty() && w.size() > branch.size() && w.compare(0, branch.size(), branch) == 0) {
      cur.off = look.off + 1;
      Assignment(w.substr(branch.size()), start + branch.size(), cur);
      return;
    }
  if (sentence_.empty() && (eq || (EndsWith(w, "は"_sj) && w.size() > 2 && !EndsWith(w, "とは"_sj)))) {
    if (eq) cur.off = look.off + 1;
    Assignment(eq ? w : w.substr(0, w.size() - 2), start, cur);
    return;
  }
  if (w == "もし"_sj) {
    Condition(cur);
    return;
  }
  if ((EndsWith(w, "回"_sj) && w.size() > 2) || EndsWith(w, "の時"_sj)) {
    blockNext_ = true;
    EndSentence();
    return;
  }
  if (!cur.atEnd() && cur.ch() == '(' && in_.FindCallable(w)) {
    CallArguments(w, start, cur);
    return;
  }
  // The verb: a callable word that ends the sentence or goes on with て;
  // the branch and loop words, whose block follows them.
  if (THashNode* callable = in_.FindCallable(w)) {
    static const std::set<std::string> blockWords = {"ならば"_sj, "なら"_sj, "違"_sj,    "でなければ"_sj,
                                                     "繰返"_sj,   "反復"_sj, "ループ"_sj};
    const bool block = callable->Kind == kCommand && blockWords.count(callable->Name) != 0;
    const bool ends =
        look.atEnd() || look.ch() == '\r' || look.ch() == '\n' || look.ch() == ';' || (look.ch() == ')' && depth_ > 0);
    if (block || ends || EndsWith(w, "て"_sj)) {
      if (reporting_ && callable->Kind == kLabel && !callable->Pattern.empty()) SentenceCall(callable, start);
      Verb(w);
      EndSentence();
      blockNext_ = block;
      return;
    }
  }
  // After "Xの" a word is X's member or property, not a name of its own.
  sentence_.push_back({start, w, {}, w.substr(StripEnding(w).size())});
  if (sentence_.size() < 2 || !EndsWith(sentence_[sentence_.size() - 2].word, "の"_sj)) Argument(sentence_.back());
}

void Checker::EndSentence() {
  for (const Term& t : sentence_)
    if (!t.note.empty()) Warn(t.at, t.note);
  sentence_.clear();
}

void Checker::Bind(const std::string& name) {
  if (name.empty() || bound_.count(name)) return;
  bound_.insert(name);
  if (in_.Words.Find(name, false)) return;
  in_.CreateGlobalVariable(name, std::string(), std::string(), 0);
  own_.insert(name);
}

void Checker::Assignment(const std::string& name, std::size_t nameAt, Pos& cur) {
  if (name.find('#') == std::string::npos) Bind(name);
  if (reporting_) assigned_.push_back({name, nameAt});
  if (reporting_ && !declared_.count(name)) {
    if (THashNode* w = in_.Words.Find(name, false); w && w->Reserved && w->Kind == kCommand && !w->Assignable)
      Warn(nameAt, Fill("\"%s\"は\"%s\"で予約語なので代入できません。"_sj, {name, "システム命令"_sj}));
    else if (w && w->Reserved && w->Kind == kVariable && name != "終了不可能"_sj)
      Warn(nameAt, Fill("\"%s\"は、読取専用です。"_sj, {name}));
    else if (w && w->Kind == kLabel)
      Warn(nameAt, Fill("\"%s\"はラベルなので代入できません。"_sj, {name}));
  }
  if (reporting_) CheckValue(cur);
  SkipToValueEnd(cur);
  EndSentence();
}

// The end of an assignment's value: the sentence's end, or the end of the
// block being walked.
void Checker::SkipToValueEnd(Pos& cur) const {
  const std::string& t = *cur.text;
  while (!cur.atEnd()) {
    unsigned char c = cur.ch();
    if (c == '\r' || c == '\n' || c == ';' || (c == ')' && depth_ > 0)) return;
    if (IsLiteralStart(c, cur.ch(1)))
      in_.ReadStringLiteral(cur);
    else if (c == '(')
      in_.ReadParenGroup(cur);
    else
      cur.off += CharLen(t, cur.off);
  }
}

// The source as written between two prepared offsets.
std::string Checker::SourceText(std::size_t begin, std::size_t end) const {
  if (map_.source.empty() || begin >= end) return std::string();
  std::size_t b = map_.source[std::min(begin, map_.source.size() - 1)];
  std::size_t last = map_.source[std::min(end - 1, map_.source.size() - 1)];
  std::size_t e = last < source_.size() ? last + CharLen(source_, last) : source_.size();
  return Trim(std::string_view(source_).substr(b, e > b ? e - b : 0));
}

// True when the text ends in a word that can be called (…が存在する).
bool Checker::EndsWithVerb(const std::string& text) const {
  for (std::size_t i = 0; i < text.size(); i += CharLen(text, i))
    if (i > 0 && text.size() - i >= 4 && in_.FindCallable(std::string_view(text).substr(i))) return true;
  return false;
}

// name(a, b): the arguments of a call, which must be as many as the
// function's pattern has items (one fewer takes それ for the first).
void Checker::CallArguments(const std::string& w, std::size_t at, Pos& cur) {
  std::string inner = in_.ReadParenGroup(cur);
  THashNode* f = in_.FindCallable(w);
  if (!reporting_ || !f || f->Kind != kLabel || f->Pattern.empty()) return;
  std::size_t given = 0;
  Pos p(MakeText(inner), 0);
  in_.SkipGaps(p);
  if (!p.atEnd()) given = 1;
  while (!p.atEnd()) {
    unsigned char c = p.ch();
    if (IsLiteralStart(c, p.ch(1)))
      in_.ReadStringLiteral(p);
    else if (c == '(')
      in_.ReadParenGroup(p);
    else if (c == ',' || c == 0xA4)
      ++given, ++p.off;
    else
      p.off += CharLen(*p.text, p.off);
  }
  ArgumentCount(f, at, given);
}

// A function given more arguments than its pattern has items, or two or
// more fewer (one fewer takes それ for the first).
void Checker::ArgumentCount(THashNode* f, std::size_t at, std::size_t given) {
  std::size_t items = 1;
  for (char ch : f->Pattern) items += ch == ',';
  if (given > items || given + 1 < items)
    Warn(at,
         Fill("関数\"%s\"は引数%s個(%s)で定義されていますが、%s個で呼ばれています。"_sj,
              {f->Name, IntText(static_cast<long long>(items)), f->Pattern, IntText(static_cast<long long>(given))}));
}

// A function called as a sentence (1と2を合算): its arguments are the terms
// that end in one of its pattern's particles (?と, or a named Aと).
void Checker::SentenceCall(THashNode* f, std::size_t at) {
  std::set<std::string> particles;
  std::string_view pattern = f->Pattern;
  for (std::size_t from = 0; from <= pattern.size();) {
    std::size_t comma = pattern.find(',', from);
    if (comma == std::string_view::npos) comma = pattern.size();
    std::string_view item = pattern.substr(from, comma - from);
    const std::string name = StripEnding(std::string(item));  // ? or the argument's name
    if (name.size() < item.size()) particles.insert(std::string(item.substr(name.size())));
    from = comma + 1;
  }
  std::size_t given = 0;
  for (const Term& t : sentence_) given += !t.ending.empty() && particles.count(t.ending);
  ArgumentCount(f, at, given);
}

// Steps over one term of a value as the term reader reads it; false when
// none stands there.
bool Checker::SkipValueTerm(Pos& cur) {
  in_.SkipGaps(cur);
  if (cur.atEnd()) return false;
  unsigned char c = cur.ch();
  if (IsLiteralStart(c, cur.ch(1))) {
    in_.ReadStringLiteral(cur);
    return true;
  }
  if (c == '(') {
    in_.ReadParenGroup(cur);
    return true;
  }
  if (c == '-' || c == '+') {
    ++cur.off;
    return SkipValueTerm(cur);
  }
  if (c == '$' || (c >= '0' && c <= '9')) {
    while (!cur.atEnd() && IsAsciiNameByte(cur.ch())) ++cur.off;
    return true;
  }
  if (IsWordDelimiter(c)) return false;
  const std::size_t start = cur.off;
  std::string w = in_.ReadWordTerm(cur);
  if (w.empty()) return false;
  if (!cur.atEnd() && cur.ch() == '(') {
    CallArguments(w, start, cur);
  } else if (!dynamic_ && !EndsWith(w, "の"_sj)) {
    if (std::string note = Misspelt(w); !note.empty()) Warn(start, note);
  }
  // XのY: the member after the owner.
  if (EndsWith(w, "の"_sj) && w.size() > 2 && !cur.atEnd() && !IsWordDelimiter(cur.ch())) in_.ReadWordTerm(cur);
  while (!cur.atEnd() && cur.ch() == '#') {
    ++cur.off;
    SkipValueTerm(cur);
  }
  return true;
}

// The value of an assignment is one term, joined by & or followed by an
// expression; anything else after it is dropped by the run.
void Checker::CheckValue(Pos cur) {
  if (!SkipValueTerm(cur)) return;
  for (;;) {
    in_.SkipGaps(cur);
    if (cur.atEnd() || cur.ch() == '\r' || cur.ch() == '\n' || cur.ch() == ';') return;
    if (cur.ch() == ')' && depth_ > 0) return;
    if (cur.ch() == '&' && cur.ch(1) != '&') {
      ++cur.off;
      in_.SkipGaps(cur);
      if (cur.ch() == '\r' || cur.ch() == '\n') in_.ConsumeLineBreak(cur);
      if (!SkipValueTerm(cur)) return;
      continue;
    }
    if (IsOperatorChar(cur.ch())) return;  // an expression: the evaluator reads on
    std::size_t at = cur.off;
    Pos end = cur;
    SkipToValueEnd(end);
    std::string rest = SourceText(at, end.off);
    Warn(at, Fill("値の後ろの「%s」は使われません(捨てられます)。続けるには & でつなぎます。"_sj, {rest}));
    return;
  }
}

void Checker::Condition(Pos& cur) {
  in_.SkipGaps(cur);
  const std::size_t at = cur.off;
  std::string cond = in_.ReadConditionText(cur);
  if (!reporting_) return;
  std::string expr = in_.RewriteCondition(cond);
  Pos p(MakeText(expr), 0);
  in_.SkipGaps(p);
  if (p.atEnd()) return;
  unsigned char c = p.ch();
  const bool literal = IsLiteralStart(c, p.ch(1));
  std::string word;
  if (literal) {
    in_.ReadStringLiteral(p);
  } else if (!IsWordDelimiter(c) && !(c >= '0' && c <= '9') && c != '$') {
    word = in_.ReadWordTerm(p);
    if (word.empty() || (!p.atEnd() && p.ch() == '(')) return;
    if (EndsWith(word, "の"_sj) || in_.Words.Find(word, false) || in_.FindCallable(word) || bound_.count(word) ||
        dynamic_)
      return;
  } else {
    return;
  }
  in_.SkipGaps(p);
  if (!p.atEnd() && (IsOperatorChar(p.ch()) || p.ch() == '\r' || p.ch() == '\n')) return;
  const std::string shown = SourceText(at, cur.off);
  if (literal && p.atEnd()) {
    Warn(at, Fill("条件「%s」は文字列だけなので、いつも真です。"_sj, {shown}));
  } else if (literal || EndsWithVerb(word)) {
    Warn(at, Fill("条件「%s」の文は実行されず、空でない文字列として読まれるので、いつも真です。"
                  "先にその文を書いて、「もし、それならば」で結果を調べます。"_sj,
                  {shown}));
  } else {
    Warn(at, Fill("条件「%s」は比較にならず、一つの名前(その文字列)として読まれるので、いつも真です。"
                  "比べるには「Aが、5以上」のように読点で区切るか、「A>=5」と書きます。"_sj,
                  {shown}));
  }
}

void Checker::Verb(const std::string& w) {
  THashNode* v = in_.FindCallable(w);
  // Words that make variables, and the words that create parts (…作成),
  // bind the names they are given.
  bool names = v->Kind == kCommand && FindChar(v->Name, "作成"_sj) != std::string::npos;
  for (const std::string& n : NamingWords()) names = names || (v->Kind == kCommand && in_.FindCallable(n) == v);
  if (names)
    for (const Term& a : sentence_)
      if (!a.word.empty()) {
        Bind(StripEnding(a.word));
        declared_.insert(StripEnding(a.word));
      }
  if (v->Kind == kCommand && (v->Name == "取込"_sj || v->Name == "もるかする"_sj)) dynamic_ = true;
  if (!reporting_ || dynamic_ || sentence_.empty() || v->Kind != kCommand) return;
  const bool jump = v->Name == "飛"_sj, call = v->Name == "呼"_sj;
  if (!jump && !call) return;
  Term& target = sentence_.back();
  if (target.word.empty()) {
    computedJump_ = true;  // a label named by a literal or a group
    return;
  }
  target.note.clear();  // said as a missing label instead
  std::string name = StripEnding(target.word);
  THashNode* label = in_.Words.Find(name, false);
  if (label && label->Kind == kLabel) return;
  computedJump_ = true;       // a label named by a variable's value, or a word called
  if (call && label) return;  // 呼ぶ takes any callable word
  std::string msg = Fill("ラベル\"%s\"がありません(「*%s」で定義されていません)。"_sj, {name, name});
  std::string near = Suggestion(name);
  if (!near.empty()) msg += "もしかして "_sj + near + "?";
  Warn(target.at, msg);
}

// A name used as a value that nothing binds, close to one that is bound:
// most likely a misspelling (a name unknown to the run is its own text).
void Checker::Argument(Term& t) {
  if (!reporting_ || dynamic_) return;
  const std::string& w = t.word;
  std::string name = StripEnding(w);
  if (name.empty()) return;
  if (EndsWith(w, "の"_sj) || EndsWith(w, "回"_sj) || EndsWith(w, "の時"_sj)) return;
  t.note = Misspelt(name);
}

// The warning about a name nothing binds that is close to one that is
// bound: most likely a misspelling. Empty otherwise.
std::string Checker::Misspelt(const std::string& name) const {
  if (in_.Words.Find(name, false) || in_.FindCallable(name) || bound_.count(name)) return std::string();
  std::string near = Suggestion(name);
  if (near.empty()) return std::string();
  return Fill("「%s」は定義されていない名前なので、そのままの文字列になります。もしかして %s?"_sj, {name, near});
}

std::string Checker::StripEnding(const std::string& w) const {
  for (const std::string& e : in_.Endings())
    if (w.size() > e.size() && EndsWith(w, e)) return w.substr(0, w.size() - e.size());
  return w;
}

// The nearest names the script binds or the run knows as variables: one
// character away (two for names of eight or more).
std::string Checker::Suggestion(const std::string& name) const {
  const std::vector<unsigned> a = Chars(name);
  if (a.size() < 2) return std::string();
  const std::size_t limit = a.size() >= 8 ? 2 : 1;
  std::string best;
  std::size_t bestDistance = limit + 1;
  auto withoutDigits = [](std::string_view n) {
    std::string out;
    for (char ch : n)
      if (ch < '0' || ch > '9') out += ch;
    return out;
  };
  const std::string bare = withoutDigits(name);
  auto consider = [&](const std::string& cand) {
    if (cand == name || withoutDigits(cand) == bare) return;
    std::vector<unsigned> b = Chars(cand);
    if (b.size() < 2) return;
    std::size_t d = Distance(a, b);
    if (d < bestDistance || (d == bestDistance && cand < best)) {
      bestDistance = d;
      best = cand;
    }
  };
  for (const std::string& n : bound_) consider(n);
  for (THashNode* r : in_.Words.Global().AllRecords())
    if (r->Kind == kLabel || (r->Kind == kVariable && r->Reserved)) consider(r->Name);
  return bestDistance <= limit ? best : std::string();
}

bool Checker::Warn(std::size_t at, const std::string& message, bool error) {
  if (!said_.insert({at, message}).second) return false;
  Finding f{file_, 0, 0, error, message};
  Locate(at, f.line, f.column);
  out_.push_back(std::move(f));
  return true;
}

void Checker::Note(std::size_t at, const std::string& message) {
  if (Warn(at, message)) out_.back().note = true;
}

// Where the names assigned and the labels stand in the prepared text: as a
// word, inside a longer word or a literal ({…} terms, a label's name given
// as text), even across characters. Counting every such place keeps the
// notes to names that surely stand nowhere else. One pass over the text
// tries the names' lengths at each byte, so long scripts stay fast.
void Checker::FindMentions() {
  std::unordered_map<std::string_view, std::vector<std::size_t>*> byText;
  std::set<std::size_t> lengths;
  auto want = [&](const std::string& name) {
    if (name.empty()) return;
    byText[mentions_.try_emplace(name).first->first] = &mentions_[name];
    lengths.insert(name.size());
  };
  for (const auto& [name, at] : assigned_) want(name);
  for (const auto& [name, at] : labels_) want(name);
  const std::string_view t = *text_;
  for (std::size_t i = 0; i < t.size(); ++i)
    for (std::size_t len : lengths) {
      if (i + len > t.size()) break;
      if (auto it = byText.find(t.substr(i, len)); it != byText.end()) it->second->push_back(i);
    }
}

// How often `name` stands in the text outside [skipFrom, skipTo).
std::size_t Checker::Mentions(const std::string& name, std::size_t skipFrom, std::size_t skipTo) const {
  auto it = mentions_.find(name);
  if (it == mentions_.end()) return 0;
  std::size_t n = 0;
  for (std::size_t at : it->second) n += at < skipFrom || at >= skipTo;
  return n;
}

// The words that reach variables by names given as text, or evaluate text
// given at run time: with one of them in the script any variable may be read
// (as with 呼ぶ or 飛ぶ given a text).
bool ReachesNamesAsText(const std::string& text) {
  static const std::string words[] = {"もるかする"_sj, "取り込"_sj,   "取込"_sj, "変数名列挙"_sj, "単語コピー"_sj,
                                      "名義変更"_sj,   "関数定義"_sj, "計算"_sj, "ループ"_sj,     "表条件抽出"_sj};
  for (const std::string& w : words)
    if (FindChar(text, w) != std::string::npos) return true;
  return false;
}

// Info level: a variable the script assigns (with = or は) and names
// nowhere else. System variables (それ, 文字色 …), members (Xの…) and
// elements (A#0) are not the script's own variables.
void Checker::NeverRead() {
  if (dynamic_ || computedJump_ || ReachesNamesAsText(*text_)) return;
  std::map<std::string, std::size_t> targets;  // how often each name is assigned
  for (const auto& [name, at] : assigned_) ++targets[name];
  for (const auto& [name, at] : assigned_) {
    auto it = targets.find(name);
    if (it->second == 0 || name.find('#') != std::string::npos || FindChar(name, "の"_sj) != std::string::npos ||
        !own_.count(name))
      continue;
    const std::size_t count = std::exchange(it->second, 0);  // said once, at the first assignment
    if (Mentions(name, 0, 0) > count) continue;
    Note(at, Fill("変数\"%s\"に代入していますが、どこでも読まれていません。"_sj, {name}));
  }
}

// The indentation of the line starting at `from`: spaces, tabs and wide spaces.
std::size_t Indent(const std::string& t, std::size_t from) {
  std::size_t i = from;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t.compare(i, 2, "\x81\x40") == 0)) i += t[i] == '\x81' ? 2 : 1;
  return i - from;
}

// The lines between the previous label (or the start) and the label at
// `labelAt` that are not blank, the nearest first: start and end of each.
std::vector<std::pair<std::size_t, std::size_t>> Checker::LinesBefore(std::size_t labelAt) const {
  const std::string& t = *text_;
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t end = labelAt;  // the end of the line looked at
  while (end > 0) {
    std::size_t lineStart = end - 1;
    while (lineStart > 0 && t[lineStart - 1] != '\n' && t[lineStart - 1] != '\r') --lineStart;
    // The prepared text marks each line after the first with its number ("12:").
    std::size_t start = lineStart, digits = lineStart;
    while (lineStart > 0 && digits < end && t[digits] >= '0' && t[digits] <= '9') ++digits;
    if (digits > start && digits < end && t[digits] == ':') start = digits + 1;
    std::size_t stop = end;
    while (stop > start && (t[stop - 1] == '\r' || t[stop - 1] == '\n')) --stop;
    if (start + Indent(t, start) < stop) {
      if (t[start] == '*') break;
      lines.push_back({start, stop});
    }
    end = lineStart;
  }
  return lines;
}

// True unless the sentence before the label at `labelAt` ends the run or
// leaves the label's body unconditionally (終わる, 戻る, …へ飛ぶ): the last
// of the lines back to the previous label, at the least indentation of them.
bool Checker::FlowsInto(std::size_t labelAt) const {
  const std::string& t = *text_;
  const auto lines = LinesBefore(labelAt);
  if (lines.empty()) return true;
  std::size_t least = std::string::npos;
  for (const auto& [b, e] : lines) least = std::min(least, Indent(t, b));
  const auto [b, e] = lines.front();
  if (Indent(t, b) != least) return true;
  const std::string last = Trim(std::string_view(t).substr(b, e - b));
  for (std::string_view branch : {"もし"_sj, "なら"_sj, "違えば"_sj, "でなければ"_sj, "?"})
    if (FindChar(last, branch) != std::string::npos) return true;
  for (std::string_view stop : {"終わる"_sj, "終わり"_sj, "おわる"_sj, "おわり"_sj, "終了"_sj, "戻る"_sj, "飛ぶ"_sj})
    if (EndsWith(last, stop)) return false;
  return true;
}

// Info level: a label no sentence flows into and nothing names: not called,
// jumped to, given as an event's handler, nor named as an object's event
// (ボタン1クリック, 母艦…).
void Checker::NeverReached() {
  // A script that begins with a label is a library of functions: the
  // scripts that take it in call them.
  if (dynamic_ || computedJump_ || labels_.empty() || LinesBefore(labels_.front().second).empty()) return;
  for (const auto& [name, at] : labels_) {
    if (name.empty() || FlowsInto(at)) continue;
    std::size_t lineEnd = text_->find_first_of("\r\n", at);
    if (Mentions(name, at, lineEnd == std::string::npos ? text_->size() : lineEnd) > 0) continue;
    bool event = name.compare(0, 4, "母艦"_sj) == 0;
    for (const std::string& owner : bound_)
      event = event || (name.size() > owner.size() && name.compare(0, owner.size(), owner) == 0);
    if (event) continue;
    Note(at, Fill("ラベル\"%s\"はどこからも呼ばれず、飛ばれもせず、前の文から流れても来ません。"_sj, {name}));
  }
}

void Checker::Locate(std::size_t at, int& line, int& column) {
  std::size_t src = map_.source.empty() ? 0 : map_.source[std::min(at, map_.source.size() - 1)];
  if (at >= map_.source.size()) src = source_.size();
  if (lineStarts_.empty()) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < source_.size(); ++i)
      if (source_[i] == '\n' || (source_[i] == '\r' && (i + 1 >= source_.size() || source_[i + 1] != '\n')))
        lineStarts_.push_back(i + 1);
  }
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), src);
  line = static_cast<int>(it - lineStarts_.begin());
  column = 1;
  for (std::size_t i = *(it - 1); i < src && i < source_.size(); i += CharLen(source_, i)) ++column;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

const char* Severity(const Finding& f) { return f.error ? "error" : f.note ? "note" : "warning"; }

}  // namespace

std::vector<Finding> CheckScript(Interp& in, const WordSource& words, const std::string& file,
                                 const std::string& source) {
  Checker c(in, file, source);
  return c.Run(words);
}

std::string FindingLine(const Finding& f) {
  return NativeNameFromSjis(f.file) + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
         Severity(f) + ": " + Utf8FromSjis(f.message);
}

std::string FindingsJson(const std::vector<Finding>& all) {
  std::string out = "[";
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Finding& f = all[i];
    out += i ? ",\n " : "";
    out += "{\"file\": " + JsonString(NativeNameFromSjis(f.file)) + ", \"line\": " + std::to_string(f.line) +
           ", \"column\": " + std::to_string(f.column) + ", \"severity\": \"" + Severity(f) +
           "\", \"message\": " + JsonString(Utf8FromSjis(f.message)) + "}";
  }
  return out + "]\n";
}

}  // namespace moruka
