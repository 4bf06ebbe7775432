// The CSV table engine: tables are CSV texts parsed into rows of cells.
//
// Used by the "#" index of sentences and terms and by every table word.
// Rows may be absent (they read as empty rows); a missing cell reads as the
// empty text; writing beyond the end grows rows and cells.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

class TCsvDb {
 public:
  using Row = std::vector<std::string>;

  void LoadCsv(std::string_view text);
  std::string ToCsv() const;
  void LoadTabText(std::string_view text);
  std::string ToTabText() const;

  std::size_t RowCount() const { return rows_.size(); }
  std::size_t Width() const;
  const std::string& Cell(std::size_t col, std::size_t row) const;
  void SetCell(std::size_t col, std::size_t row, std::string text);
  const Row& RowAt(std::size_t row) const;
  void SetRow(std::size_t row, Row cells);
  std::vector<Row>& Rows() { return rows_; }
  const std::vector<Row>& Rows() const { return rows_; }

  // One row written as CSV cells, without a line break.
  static std::string RowToCsv(const Row& row, std::size_t width);

 private:
  std::vector<Row> rows_;
};

}  // namespace moruka
