// Compiled value texts.
//
// The texts a script evaluates again and again (the right side of an
// assignment, a condition, a group, an index) are read once into a plan: a
// postfix program over constants, variables, table cells, dictionary entries
// and the evaluator's operators. Running a plan gives exactly what the term
// reader and the evaluator give for its text. What a plan cannot hold (calls,
// GUI objects, literals that embed terms, anything with an effect) leaves the
// text to the reader. A plan has no effect until it hands back its result, so
// when one of its checks fails at run time (a name bound to another kind of
// record, an arithmetic fault) the text is simply read the general way, which
// raises the error with the reader's own message and line.
//
// A plan is kept with its text and holds while the dictionary's grammar epoch
// is the one it was compiled under: that is what decides where the reader
// cuts words and which names are callable. Records are looked up again
// whenever the binding epoch has moved.
#include <cmath>
#include <cstring>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/interp.h"
#include "core/operators.h"

namespace moruka {

namespace {

enum class PlanOp : uint8_t {
  kConst,     // push constant a
  kVariable,  // push the value of name a (a variable)
  kCell,      // pop the row index (and first the column when b): push name a's cell
  kEntry,     // pop the key: push the entry of dictionary a
  kOperand,   // top becomes an evaluator operand: its number read from its text
  kFinish,    // top becomes an evaluation's result: a number formatted as text
  kNegate,    // top's text negated and its number read again; b: it becomes a number
  kJoin,      // pop r: top's text joined with it, a text ("&" between terms)
  kBinary,    // pop r: top = top op r (op in b)
};

struct PlanStep {
  PlanOp op;
  uint8_t b = 0;
  uint32_t a = 0;
};

// A value on the plan's stack: the operand, and the kind its reading gave.
// A whole number read from a variable or computed stands for its text until
// an operator needs the text (`pending`).
struct PlanValue {
  TStrNum v;
  const char* tag = kTagText;
  bool pending = false;
  long long integer = 0;  // the text's number, while pending
};

struct PlanName {
  std::string name;
  unsigned char kind;  // the record kind the plan reads
  mutable THashNode* record = nullptr;
  mutable unsigned long long epoch = ~0ull;
};

}  // namespace

struct ValuePlan {
  unsigned long long grammarEpoch = 0;
  bool usable = false;
  std::vector<PlanStep> code;
  std::vector<PlanValue> constants;
  std::vector<PlanName> names;
};

namespace {

const char kTagNone[] = "";

// The kind texts a reading can give, as the constants above (a plan's
// values point at them rather than copy them).
const char* KnownTag(std::string_view tag) {
  if (tag == kTagNumber) return kTagNumber;
  if (tag == kTagText) return kTagText;
  if (tag.empty()) return kTagNone;
  return nullptr;
}

// Reads a text the way the term reader and the evaluator do, writing the
// steps of a plan instead of computing. Any shape it does not know stops it.
class PlanCompiler {
 public:
  PlanCompiler(Interp& in, ValuePlan& plan) : in_(in), plan_(plan) {}

  bool CompileTerm(const TextPtr& text) {
    Pos cur(text, 0);
    in_.SkipGaps(cur);
    if (!Term(cur)) return false;
    for (;;) {
      in_.SkipGaps(cur);
      if (cur.atEnd()) return true;
      unsigned char c = cur.ch();
      if (c == '&' && cur.ch(1) != '&') {
        ++cur.off;
        in_.SkipGaps(cur);
        if (cur.ch() == '\r' || cur.ch() == '\n' || !Term(cur)) return false;
        Emit(PlanOp::kJoin);
        continue;
      }
      if (!IsOperatorChar(c)) return false;
      // The first operator hands the value read so far to the evaluator.
      kind_ = Tok::Operand;
      return Evaluation(cur);
    }
  }

  bool CompileExpression(const TextPtr& text) {
    Pos cur(text, 0);
    kind_ = Tok::Start;
    return Next(cur) && Evaluation(cur);
  }

 private:
  enum class Tok { Start, Operand, Op, End };

  bool Evaluation(Pos& cur) {
    if (!Level(cur, kLevelLogic) || kind_ != Tok::End) return false;
    Emit(PlanOp::kFinish);
    return true;
  }

  // One operator level, as the evaluator's.
  bool Level(Pos& cur, OperatorLevel level) {
    if (!(level == kLevelMultiplicative ? Operand(cur) : Level(cur, static_cast<OperatorLevel>(level + 1))))
      return false;
    BinaryOp op;
    while (kind_ == Tok::Op && OperatorAt(token_, level, op)) {
      if (!Next(cur)) return false;
      if (!(level == kLevelMultiplicative ? Operand(cur) : Level(cur, static_cast<OperatorLevel>(level + 1))))
        return false;
      Emit(PlanOp::kBinary, static_cast<uint8_t>(op));
    }
    return true;
  }

  bool Operand(Pos& cur) {
    if (kind_ != Tok::Operand) return false;
    Emit(PlanOp::kOperand);
    return Next(cur);
  }

  // The evaluator's next token; an operand's steps are written as it is read.
  bool Next(Pos& cur) {
    const Tok prev = kind_;
    in_.SkipGaps(cur);
    if (cur.atEnd()) {
      kind_ = Tok::End;
      return true;
    }
    const unsigned char c = cur.ch();
    if (c == '(') {
      kind_ = Tok::Operand;
      return Group(cur);
    }
    if (IsOperatorChar(c)) {
      kind_ = Tok::Op;
      token_.assign(1, static_cast<char>(c));
      ++cur.off;
      if (!cur.atEnd() && IsPairChar(c) && IsPairChar(cur.ch())) token_ += static_cast<char>((*cur.text)[cur.off++]);
      if (prev == Tok::Start || prev == Tok::Op) {
        if (token_ == "-") {
          kind_ = Tok::Operand;
          if (!Term(cur)) return false;
          Emit(PlanOp::kNegate, 1);
        } else if (token_ == "+" && !cur.atEnd() && (cur.ch() == '$' || (cur.ch() >= '0' && cur.ch() <= '9'))) {
          // "+" before a number literal: the literal, a number already.
          kind_ = Tok::Operand;
          if (!Term(cur)) return false;
        }
      }
      return true;
    }
    // Anything read after the last operand would be read (and ignored) by
    // the evaluator: a plan leaves such texts to it.
    if (prev == Tok::Operand) return false;
    kind_ = Tok::Operand;
    return Term(cur);
  }

  // The term reader's term at cur.
  bool Term(Pos& cur) {
    if (++depth_ > kMaxDepth) return false;
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth_};
    in_.SkipGaps(cur);
    if (cur.atEnd()) return Constant(std::string(), kTagText);
    const unsigned char c = cur.ch();
    if (IsLiteralStart(c, cur.ch(1))) {
      std::string value;
      return SimpleLiteral(in_.ReadStringLiteral(cur), value) && Constant(std::move(value), kTagText);
    }
    if (c == '$' || (c >= '0' && c <= '9')) {
      bool ok;
      std::string number = in_.ReadNumberLiteral(cur, ok);
      return ok && Constant(std::move(number), kTagNumber);
    }
    if (c == '(') return Group(cur);
    if (c == '-') {
      ++cur.off;
      if (!Term(cur)) return false;
      Emit(PlanOp::kNegate, 0);
      return true;
    }
    std::string w = in_.ReadWordTerm(cur);
    if (w.empty() || (cur.ch() == '(' && !cur.atEnd())) return false;
    if (w.size() > 2 && w.compare(w.size() - 2, 2, "の"_sj) == 0) {
      const std::string owner = w.substr(0, w.size() - 2);
      if (THashNode* x = in_.Words.Find(owner, false)) return x->Kind == kDictionary && Entry(owner, cur);
    }
    THashNode* r = in_.Words.Find(w, false);
    if (!r || r->Kind != kVariable) return false;
    if (cur.ch() == '#' && !cur.atEnd()) return Cell(w, cur);
    Emit(PlanOp::kVariable, 0, Name(w, kVariable));
    return true;
  }

  // A group: its expression's result, read back as a token.
  bool Group(Pos& cur) {
    TextPtr inner = in_.ReadParenGroupText(cur);
    if (++depth_ > kMaxDepth) return false;
    Pos at(inner, 0);
    const Tok outer = kind_;
    kind_ = Tok::Start;
    bool ok = Next(at) && Level(at, kLevelLogic) && kind_ == Tok::End;
    --depth_;
    kind_ = outer;
    if (ok) Emit(PlanOp::kFinish);
    return ok;
  }

  // "A#row" or "A#row#col": each index a group, a number or a variable.
  bool Cell(const std::string& table, Pos& cur) {
    int parts = 0;
    while (parts < 2 && cur.ch() == '#' && !cur.atEnd()) {
      ++cur.off;
      const unsigned char c = cur.ch();
      if (c == '(') {
        if (!Group(cur)) return false;
      } else if (c == '$' || (c >= '0' && c <= '9')) {
        if (!Term(cur)) return false;
      } else {
        if (cur.atEnd() || c == '-' || c == '"' || c == '`') return false;
        std::string w = in_.ReadWordTerm(cur);
        THashNode* r = w.empty() ? nullptr : in_.Words.Find(w, false);
        if (!r || r->Kind != kVariable) return false;
        Emit(PlanOp::kVariable, 0, Name(w, kVariable));
      }
      ++parts;
    }
    Emit(PlanOp::kCell, parts == 2, Name(table, kVariable));
    return true;
  }

  // "DのK": the key a literal, a group's text as written, a number or a variable.
  bool Entry(const std::string& dictionary, Pos& cur) {
    in_.SkipGaps(cur);
    const unsigned char c = cur.ch();
    if (IsLiteralStart(c, cur.ch(1))) {
      std::string key;
      if (!SimpleLiteral(in_.ReadStringLiteral(cur), key)) return false;
      Constant(std::move(key), kTagText);
    } else if (c == '(') {
      Constant(in_.ReadParenGroup(cur), kTagText);
    } else {
      std::string w = in_.ReadWordTerm(cur);
      if (w.empty()) return false;
      if (w.find_first_not_of("0123456789") == std::string::npos) {
        Constant(w, kTagNumber);
      } else {
        if (!in_.PlainVariable(w)) return false;
        Emit(PlanOp::kVariable, 0, Name(w, kVariable));
      }
    }
    Emit(PlanOp::kEntry, 0, Name(dictionary, kDictionary));
    return true;
  }

  bool Constant(std::string text, const char* tag) {
    PlanValue value;
    value.v.text = std::move(text);
    value.tag = tag;
    plan_.constants.push_back(std::move(value));
    Emit(PlanOp::kConst, 0, static_cast<uint32_t>(plan_.constants.size() - 1));
    return true;
  }

  uint32_t Name(const std::string& name, unsigned char kind) {
    for (std::size_t i = 0; i < plan_.names.size(); ++i)
      if (plan_.names[i].name == name && plan_.names[i].kind == kind) return static_cast<uint32_t>(i);
    plan_.names.push_back(PlanName{name, kind});
    return static_cast<uint32_t>(plan_.names.size() - 1);
  }

  void Emit(PlanOp op, uint8_t b = 0, uint32_t a = 0) { plan_.code.push_back(PlanStep{op, b, a}); }

  static constexpr int kMaxDepth = 64;
  Interp& in_;
  ValuePlan& plan_;
  Tok kind_ = Tok::Start;
  std::string token_;
  int depth_ = 0;
};

// The record a plan's name stands for; null when it is not of the kind the
// plan was made for (the text is then read the general way).
THashNode* Resolve(const THashHi& words, const PlanName& n) {
  if (n.epoch != words.BindingEpoch()) {
    n.record = words.Find(n.name, false);
    n.epoch = words.BindingEpoch();
  }
  return n.record && n.record->Kind == n.kind ? n.record : nullptr;
}

const std::string& TextOf(PlanValue& pv) {
  if (pv.pending) {
    char digits[24];
    pv.v.text.assign(IntDigits(pv.integer, digits));
    pv.pending = false;
  }
  return pv.v.text;
}

void SetOperandNumber(PlanValue& top) {
  top.v.number = top.pending ? static_cast<Num>(top.integer) : TextToNumber(top.v.text);
  top.v.isNumber = top.tag == kTagNumber;
}

// An evaluation's result: a number leaves as its text, a whole one pending.
void Finish(PlanValue& top) {
  if (!top.v.isNumber) {
    top.tag = kTagText;
    return;
  }
  const Num n = CheckedNumber(top.v.number);
  if (n == std::floor(n) && std::fabs(n) < 1e15L) {
    top.pending = true;
    top.integer = static_cast<long long>(n);
  } else {
    top.v.text = FormatNumber(n);
    top.pending = false;
  }
  top.tag = kTagNumber;
}

// Reads an index as the table index does.
int IndexOf(const PlanValue& pv) { return pv.pending ? TableIndexOf(pv.integer) : TableIndexOf(pv.v.text); }

// Operators that may read their operands' texts.
bool ReadsText(BinaryOp op) {
  return op == BinaryOp::kConcat || (op >= BinaryOp::kEqual && op <= BinaryOp::kTextEqual);
}

}  // namespace

namespace {

// Runs a plan's steps, leaving its value on top of `stack`; false when a
// check fails (the reader then evaluates the text). A miss returns rather
// than throws: a plan that misses on every pass costs no unwinding.
bool RunPlanSteps(Interp& in, const ValuePlan& plan, std::vector<PlanValue>& stack) {
  for (const PlanStep& s : plan.code) {
    switch (s.op) {
      case PlanOp::kConst:
        stack.push_back(plan.constants[s.a]);
        break;
      case PlanOp::kVariable: {
        const THashNode* r = Resolve(in.Words, plan.names[s.a]);
        if (!r) return false;
        // A variable still tagged by its description (それ in a loop, a
        // system variable) reads as a text operand, as the reader takes it;
        // the record outlives the plan's run, which calls nothing.
        const char* tag = KnownTag(r->Tag);
        if (!tag) tag = r->Tag.c_str();
        stack.emplace_back();
        PlanValue& top = stack.back();
        top.tag = tag;
        if (r->Value.HasInteger()) {
          top.pending = true;
          top.integer = r->Value.Integer();
        } else {
          top.v.text = r->Value.str();
        }
        break;
      }
      case PlanOp::kCell: {
        const THashNode* r = Resolve(in.Words, plan.names[s.a]);
        if (!r) return false;
        int col = -1;
        if (s.b) {
          col = IndexOf(stack.back());
          stack.pop_back();
        }
        PlanValue& top = stack.back();
        top.v.text = in.CsvCellValue(r->Value.Table(), IndexOf(top), col);
        top.pending = false;
        top.tag = KnownTag(in.LastKind);
        break;
      }
      case PlanOp::kEntry: {
        const THashNode* x = Resolve(in.Words, plan.names[s.a]);
        if (!x || !x->Dict) return false;
        PlanValue& top = stack.back();
        const THashNode* e = x->Dict->Find(TextOf(top), false);
        if (!e) {
          top.v.text.clear();
          top.tag = kTagText;
          break;
        }
        const char* tag = e->Tag.empty() ? kTagNone : KnownTag(std::string_view(e->Tag).substr(e->Tag.size() - 1));
        if (!tag) return false;
        top.v.text = e->Value.str();
        top.tag = tag;
        break;
      }
      case PlanOp::kOperand:
        SetOperandNumber(stack.back());
        break;
      case PlanOp::kFinish:
        Finish(stack.back());
        break;
      case PlanOp::kNegate: {
        PlanValue& top = stack.back();
        top.v.text = Negate(TextOf(top));
        if (s.b) top.tag = kTagNumber;
        break;
      }
      case PlanOp::kJoin: {
        PlanValue r = std::move(stack.back());
        stack.pop_back();
        TextOf(stack.back());
        stack.back().v.text += TextOf(r);
        stack.back().tag = kTagText;
        break;
      }
      case PlanOp::kBinary: {
        PlanValue r = std::move(stack.back());
        stack.pop_back();
        PlanValue& l = stack.back();
        const BinaryOp op = static_cast<BinaryOp>(s.b);
        if (ReadsText(op)) {
          TextOf(l);
          TextOf(r);
        }
        ApplyOperator(op, l.v, r.v);
        l.tag = l.v.isNumber ? kTagNumber : kTagText;
        break;
      }
    }
  }
  return true;
}

}  // namespace

// The plan of a text, compiled on its second evaluation and again when the
// grammar changed; null while there is none worth running.
const ValuePlan* Interp::PlanOf(const TextPtr& text, bool asTerm) {
  std::shared_ptr<ValuePlan>& slot = asTerm ? text->termPlan : text->expressionPlan;
  // A text evaluated once (most of a script that runs straight through) is
  // not worth compiling: the plan is made on its second evaluation.
  const unsigned char mode = asTerm ? 1 : 2;
  if (!(text->evaluated & mode)) {
    text->evaluated |= mode;
    return nullptr;
  }
  if (!slot || slot->grammarEpoch != Words.GrammarEpoch()) {
    slot = std::make_shared<ValuePlan>();
    slot->grammarEpoch = Words.GrammarEpoch();
    try {
      PlanCompiler compiler(*this, *slot);
      slot->usable = asTerm ? compiler.CompileTerm(text) : compiler.CompileExpression(text);
    } catch (const RunError&) {
      slot->usable = false;  // the reader reports what is wrong with the text
    }
    if (!slot->usable) {
      slot->code.clear();
      slot->constants.clear();
      slot->names.clear();
    }
  }
  if (slot->usable) return slot.get();
  ++Paths.valuesRead;
  return nullptr;
}

bool Interp::PlannedValue(const TextPtr& text, bool asTerm, std::string& result, long long* integer) {
  const ValuePlan* plan = PlanOf(text, asTerm);
  if (!plan) return false;
  // A small stack kept between runs: most plans need a few places.
  static thread_local std::vector<PlanValue> stack;
  const std::size_t base = stack.size();
  try {
    if (!RunPlanSteps(*this, *plan, stack)) {
      ++Paths.valuesRead;
      stack.resize(base);
      return false;
    }
  } catch (const RunError&) {
    stack.resize(base);
    return false;
  }
  ++Paths.valuePlans;
  PlanValue& top = stack.back();
  LastKind = top.tag;
  if (integer && top.pending && top.tag == kTagNumber) {
    *integer = top.integer;
    result.clear();
  } else {
    if (integer) *integer = kNoInteger;
    result = std::move(TextOf(top));
  }
  stack.resize(base);
  return true;
}

}  // namespace moruka
