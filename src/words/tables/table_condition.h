// The condition of 表条件抽出, read once and tested on every row.
//
// Row 0 of the table names the fields. The text is made half-width, every
// "," becomes a blank, "または " becomes "OR " and "かつ " becomes "AND ".
// Then, level by level: a group "( ... )" is a condition of its own;
// "AND " / "and " and "OR " / "or " combine what was read so far with the
// whole rest of the level (A AND B OR C is A AND (B OR C)); anything else is
// a comparison "field operator value" (=, <> or ><, >, >= or =>, <, <= or
// =<), the value running to the next blank. A value in double quotes or
// back quotes compares texts byte by byte, one starting with "#" compares
// dates (a cell that is no date fails), any other compares numbers. Of
// several comparisons in a row without AND or OR the last one counts.
//
// Reading fails (EPlain, "CSVデータベースの解析エラー。" + reason) on a field
// that row 0 lacks, an unknown operator, a date value that is no date, or
// nesting deeper than a few thousand levels.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/csv.h"

namespace moruka {

// Every occurrence of `from` replaced by `to`, scanning by characters.
std::string ReplaceAllChars(std::string_view text, std::string_view from, std::string_view to);

class TCondition {
 public:
  enum class Op { Eq, Ne, Gt, Ge, Lt, Le };
  enum class Kind { Text, Number, Date };

  // Reads the condition against the field names of row 0 (kept by reference).
  TCondition(std::string_view text, const TCsvDb::Row& names);
  bool Evaluate(const TCsvDb::Row& row) const { return Eval(root_, row); }

 private:
  struct Node {
    enum Type { False, Compare, And, Or } type = False;
    int left = -1, right = -1;
    std::size_t col = 0;
    Op op = Op::Eq;
    Kind kind = Kind::Number;
    std::string text;
    long double number = 0;
    double date = 0;
  };

  int Add(Node n);
  int ParseLevel(std::string_view s);
  int ParseComparison(std::string_view s, std::size_t& i);
  bool Eval(int k, const TCsvDb::Row& row) const;

  static constexpr int kMaxDepth = 2000;
  const TCsvDb::Row& names_;
  std::vector<Node> nodes_;
  int depth_ = 0;
  int root_ = -1;
};

}  // namespace moruka
