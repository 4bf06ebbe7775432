// The condition engine of 表条件抽出.
#include "words/tables/table_condition.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/dictionary.h"
#include "core/errors.h"
#include "core/word_api.h"
#include "words/numbers/date_calc.h"

namespace moruka {

namespace {

using Row = TCsvDb::Row;

// Every reading error goes through here, so each message starts with the same prefix. It never
// returns, which lets ParseComparison call it inside an if-else chain without giving a value.
[[noreturn]] void Fail(const std::string& msg) { RaisePlain("CSVデータベースの解析エラー。"_sj + msg); }

// Any byte up to 0x20 counts as blank, so CR, LF and other control bytes also separate the parts
// of a condition.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool IsOpChar(char c) { return c == '=' || c == '<' || c == '>'; }
bool StartsWith(std::string_view s, std::size_t i, std::string_view p) { return s.compare(i, p.size(), p) == 0; }

// The text inside the group at s[i] == "(" up to its matching ")"; quotes
// and apostrophes protect parentheses, "\" escapes inside double quotes.
std::string_view Group(std::string_view s, std::size_t& i) {
  // i moves past "(" and, on return, past the matching ")". For "(a=1 OR (b=2)) AND c=3" the inner
  // text is "a=1 OR (b=2)" and i is left at " AND c=3".
  std::size_t start = ++i;
  int depth = 1;
  char quote = 0;
  while (i < s.size()) {
    char c = s[i];
    std::size_t len = CharLen(s, i);
    if (quote) {
      // A backslash inside double quotes skips the next character whole, so \" does not close the
      // quote.
      if (c == '\\' && quote == '"' && i + 1 < s.size()) {
        i += 1 + CharLen(s, i + 1);
        continue;
      }
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        std::string_view inner = s.substr(start, i - start);
        ++i;
        return inner;
      }
    }
    i += len;
  }
  // An unclosed group takes the whole rest of the text and leaves i at its end.
  return s.substr(start);
}

using Op = TCondition::Op;

template <class T>
bool Holds(Op op, const T& a, const T& b) {
  // Only == and < of T are used, and every operator is built from them. Texts compare as bytes;
  // numbers and date values compare as numbers.
  switch (op) {
    case Op::Eq:
      return a == b;
    case Op::Ne:
      return !(a == b);
    case Op::Gt:
      return b < a;
    case Op::Ge:
      return !(a < b);
    case Op::Lt:
      return a < b;
    case Op::Le:
      return !(b < a);
  }
  return false;
}

}  // namespace

std::string ReplaceAllChars(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match without advancing, so the text is returned unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, from.size(), from) == 0) {
      out.append(to);
      i += from.size();
    } else {
      // A character that does not start a match is copied whole. So `from` can only match at a
      // character start, never at the second byte of a double-byte character.
      std::size_t len = CharLen(text, i);
      out.append(text, i, len);
      i += len;
    }
  }
  return out;
}

TCondition::TCondition(std::string_view text, const Row& names) : names_(names) {
  // Half-width conversion runs first, so the replacements below see its output. Once commas are
  // blanks, "a=1,b=2" holds two comparisons with neither AND nor OR, and only b=2 counts.
  std::string t = ToHalfWidthText(text);
  t = ReplaceAllChars(t, ",", " ");
  t = ReplaceAllChars(t, "または "_sj, "OR ");
  t = ReplaceAllChars(t, "かつ "_sj, "AND ");
  root_ = ParseLevel(t);
}

// Nodes refer to each other by index, which stays valid when nodes_ grows and moves.
int TCondition::Add(Node n) {
  nodes_.push_back(std::move(n));
  return static_cast<int>(nodes_.size() - 1);
}

int TCondition::ParseLevel(std::string_view s) {
  // Every AND, OR and group opens a level; the evaluation recurses as deep.
  if (++depth_ > kMaxDepth) Fail("条件が複雑すぎます。"_sj);
  // The level starts as a False node, so an empty condition or "()" fails every row.
  int result = Add(Node{});
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i >= s.size()) {
      --depth_;
      return result;
    }
    // A group replaces whatever the level read before it, as a later comparison would.
    if (s[i] == '(') {
      std::string_view g = Group(s, i);
      result = ParseLevel(g);
      continue;
    }
    // The keyword needs one of these two spellings and its trailing blank. "And " or "AND(" is
    // read as part of a comparison instead.
    bool isAnd = StartsWith(s, i, "AND ") || StartsWith(s, i, "and ");
    bool isOr = StartsWith(s, i, "OR ") || StartsWith(s, i, "or ");
    if (isAnd || isOr) {
      Node n;
      n.type = isAnd ? Node::And : Node::Or;
      n.left = result;
      n.right = ParseLevel(s.substr(i + (isAnd ? 4 : 3)));
      // This undoes this level's own count; the ParseLevel of the right side has already undone
      // its own.
      --depth_;
      return Add(std::move(n));
    }
    result = ParseComparison(s, i);
  }
}

int TCondition::ParseComparison(std::string_view s, std::size_t& i) {
  std::size_t start = i;
  while (i < s.size() && !IsOpChar(s[i])) i += CharLen(s, i);
  // The name runs to the first "=", "<" or ">", so it may hold blanks: "unit price >= 100" looks
  // up "unit price".
  std::string name = Trim(s.substr(start, i - start));
  std::size_t opStart = i;
  while (i < s.size() && IsOpChar(s[i])) ++i;
  // A run such as "==" or "<<" is read as one operator and fails. The operator is checked before
  // the field name.
  std::string_view op = s.substr(opStart, i - opStart);
  Node n;
  n.type = Node::Compare;
  if (op == "=")
    n.op = Op::Eq;
  else if (op == "<>" || op == "><")
    n.op = Op::Ne;
  else if (op == ">")
    n.op = Op::Gt;
  else if (op == ">=" || op == "=>")
    n.op = Op::Ge;
  else if (op == "<")
    n.op = Op::Lt;
  else if (op == "<=" || op == "=<")
    n.op = Op::Le;
  else
    Fail("演算子の指定エラー。"_sj);
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::size_t vStart = i;
  while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n') i += CharLen(s, i);
  // The value stops at a blank, so a quoted value cannot hold one. In a="x y", the part y" becomes
  // a comparison of its own and fails for lack of an operator.
  std::string_view value = s.substr(vStart, i - vStart);
  // If the same name appears twice in row 0, the first of those columns is used.
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) Fail("フィールド名\""_sj + name + "\"が見つかりません。"_sj);
  n.col = static_cast<std::size_t>(it - names_.begin());
  if (!value.empty() && (value[0] == '"' || value[0] == '`')) {
    n.kind = Kind::Text;
    // A missing closing quote is accepted; the value is then everything after the opening quote.
    std::string_view v = value.substr(1);
    if (!v.empty() && v.back() == value[0]) v.remove_suffix(1);
    n.text = std::string(v);
  } else if (!value.empty() && value[0] == '#') {
    n.kind = Kind::Date;
    std::string_view v = value.substr(1);
    if (!v.empty() && v.back() == '#') v.remove_suffix(1);
    TDateTime d;
    if (!ParseDateTime(v, d)) Fail("日付\""_sj + std::string(v) + "\"が正しくありません。"_sj);
    // Date and number values are read once, here, and not again for every row.
    n.date = DateValue(d);
  } else {
    n.kind = Kind::Number;
    n.number = TextToNumber(value);
  }
  return Add(std::move(n));
}

bool TCondition::Eval(int k, const Row& row) const {
  const Node& n = nodes_[static_cast<std::size_t>(k)];
  switch (n.type) {
    case Node::False:
      return false;
    case Node::And: {
      // Both sides are evaluated for every row, with no shortcut. The depth limit applied while
      // reading bounds this recursion.
      bool l = Eval(n.left, row);
      bool r = Eval(n.right, row);
      return l && r;
    }
    case Node::Or: {
      bool l = Eval(n.left, row);
      bool r = Eval(n.right, row);
      return l || r;
    }
    case Node::Compare:
      break;
  }
  static const std::string kEmpty;
  // In a row shorter than row 0, a missing field reads as an empty cell.
  const std::string& cell = n.col < row.size() ? row[n.col] : kEmpty;
  switch (n.kind) {
    case Kind::Text:
      return Holds(n.op, std::string_view(cell), std::string_view(n.text));
    case Kind::Number:
      return Holds(n.op, TextToNumber(cell), static_cast<Num>(n.number));
    case Kind::Date: {
      TDateTime d;
      // A cell that is no date fails every operator, <> included.
      if (!ParseDateTime(cell, d)) return false;
      return Holds(n.op, DateValue(d), n.date);
    }
  }
  return false;
}

}  // namespace moruka
