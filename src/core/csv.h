// The CSV table engine: tables are CSV texts parsed into rows of cells.
//
// Used by the "#" index of sentences and terms and by every table word.
// A table is an ordered list of rows; a row is an ordered list of cell texts.
// A row with no cells is an "absent" row: it reads as an empty row and is
// written as a bare line break. A missing cell reads as the empty text; the
// width of a table is the largest number of cells in any row, and every row
// is written padded to that width. Writing a cell beyond the end grows rows
// and cells, up to fixed caps (std::bad_alloc past them, which the
// interpreter reports as "メモリが足りません"), so an index taken from a
// script cannot make the table, or its padded text, explode.
//
// Reading rules (LoadCsv): leading blanks of a field are skipped; a field
// that then starts with a double quote is quoted, and inside it "," CR and LF
// are part of the value; "" stands for one quote in both kinds of field; a
// quote followed (after blanks) by the end, CR, LF or "," closes the field;
// any other quote is part of the value. Every cell is trimmed of blanks and
// control characters, quoted or not. A "," always starts another field, so
// "a," is the two cells a and empty. After a row one CR or "," and then one
// LF are skipped. Double-byte characters are taken whole.
//
// Writing rules (ToCsv): cells joined by ",", rows ended by CR LF; a cell is
// quoted, with its quotes doubled, when it holds a quote, ",", CR, LF or the
// letters "ID".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"

namespace moruka {

class MORUKA_API TCsvDb {
 public:
  using Row = std::vector<std::string>;

  // Caps on growth by index (SetCell / SetRow beyond the end, and the table
  // words that insert columns or lines at a position taken from a script).
  static constexpr std::size_t kMaxGrowRows = std::size_t{1} << 22;
  static constexpr std::size_t kMaxGrowCols = std::size_t{1} << 16;
  static constexpr std::size_t kMaxGrowCells = std::size_t{1} << 26;

  // Row 0 holds field names (set by the words from 表フィールド名).
  bool FieldNames = false;
  std::size_t FirstDataRow() const { return FieldNames ? 1 : 0; }

  void LoadCsv(std::string_view text);
  std::string ToCsv() const;
  void AppendCsv(std::string& out) const;
  void LoadTabText(std::string_view text);
  std::string ToTabText() const;
  // "<TABLE options>" CR LF, one "<TR>" line per row with a "<TD>" per column
  // up to the width, "</TABLE>". Cell texts are written as they are.
  std::string ToHtml(std::string_view options) const;

  // Number of rows the CSV text parses into, without building the table.
  static std::size_t CountCsvRows(std::string_view text);

  std::size_t RowCount() const { return rows_.size(); }
  std::size_t Width() const;
  const std::string& Cell(std::size_t col, std::size_t row) const;
  void SetCell(std::size_t col, std::size_t row, std::string text);
  const Row& RowAt(std::size_t row) const;
  void SetRow(std::size_t row, Row cells);
  std::vector<Row>& Rows() { return rows_; }
  const std::vector<Row>& Rows() const { return rows_; }
  void Clear() { rows_.clear(); }

  // One row written as CSV cells, without a line break.
  static std::string RowToCsv(const Row& row, std::size_t width);
  static void AppendRowCsv(std::string& out, const Row& row, std::size_t width);
  static bool NeedsQuotes(std::string_view cell);

  // Raises std::bad_alloc when a table of rows x width cells, grown from a
  // script's index, would pass the caps.
  static void CheckGrowth(std::size_t rows, std::size_t width);

  // ---- sorting (表ソート, 表数値ソート, 表日付ソート) ----
  // Removes blank trailing cells of every row, then empty leading and
  // trailing rows.
  void TrimForSort();
  // Sorts the rows from FirstDataRow() on by the column's text, byte order.
  void SortByText(std::size_t col);
  // Sorts the same rows by a number made from the column's text.
  void SortByNumber(std::size_t col, double (*keyOf)(std::string_view));
  // Puts the rows in the given order (a permutation of 0..RowCount()-1).
  void Permute(const std::vector<uint32_t>& order);

 private:
  std::vector<Row> rows_;
};

// The table sort: ascending by cmp (negative, zero, positive like strcmp).
// A stretch of fewer than 20 items is sorted by selection (the smallest
// remaining item, the first one found on ties, is exchanged into place); a
// longer one is split at the middle, both halves sorted and merged, taking
// the item of the first half unless it is greater than the second's. Every
// access is bounded by the stretch, so a comparison that is not a strict
// weak ordering (the numeric line sort's) gives some order, never a fault.
template <class T, class Cmp>
void TableSort(std::vector<T>& items, Cmp cmp) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<T> tmp(n);
  struct Rec {
    std::vector<T>& v;
    std::vector<T>& tmp;
    Cmp& cmp;
    void Sort(std::size_t lo, std::size_t hi) {
      std::size_t len = hi - lo;
      if (len < 20) {
        for (std::size_t i = lo; i + 1 < hi; ++i) {
          std::size_t m = i;
          for (std::size_t j = i + 1; j < hi; ++j)
            if (cmp(v[j], v[m]) < 0) m = j;
          if (m != i) std::swap(v[i], v[m]);
        }
        return;
      }
      std::size_t mid = lo + (len + 1) / 2;
      Sort(lo, mid);
      Sort(mid, hi);
      std::size_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) {
        if (cmp(v[a], v[b]) > 0)
          tmp[k++] = std::move(v[b++]);
        else
          tmp[k++] = std::move(v[a++]);
      }
      while (a < mid) tmp[k++] = std::move(v[a++]);
      while (b < hi) tmp[k++] = std::move(v[b++]);
      for (std::size_t i = lo; i < hi; ++i) v[i] = std::move(tmp[i]);
    }
  };
  Rec r{items, tmp, cmp};
  r.Sort(0, n);
}

}  // namespace moruka
