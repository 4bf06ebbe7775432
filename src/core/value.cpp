// The parsed forms a value keeps beside its text (core/value.h).
#include "core/value.h"

#include "base/sjis.h"
#include "core/csv.h"

namespace moruka {

TValue::TValue(const TValue& o)
    : text_(o.str()), hasInteger_(o.hasInteger_), integer_(o.integer_), table_(nullptr), lines_(o.lines_) {}

TValue& TValue::operator=(const TValue& o) {
  if (this == &o) return *this;
  text_ = o.str();
  Drop();
  hasInteger_ = o.hasInteger_;
  integer_ = o.integer_;
  lines_ = o.lines_;
  return *this;
}

std::shared_ptr<const TCsvDb> TValue::SharedTable() const {
  if (!table_) {
    auto t = std::make_shared<TCsvDb>();
    t->LoadCsv(str());
    table_ = std::move(t);
  }
  return table_;
}

namespace {

// The row as its CSV line reads back; false unless that is one row of `width` cells.
bool ReadBack(const TCsvDb::Row& row, std::size_t width, TCsvDb::Row& out) {
  std::string line = TCsvDb::RowToCsv(row, width);
  line += "\r\n";
  TCsvDb one;
  one.LoadCsv(line);
  if (one.RowCount() != 1 || one.RowAt(0).size() != width) return false;
  out = one.RowAt(0);
  return true;
}

}  // namespace

bool TValue::WriteInPlace(std::size_t row, long long col, const std::string& value) {
  std::shared_ptr<TCsvDb> table = std::const_pointer_cast<TCsvDb>(SharedTable());
  // A write one row past the end appends, so an array filled row by row
  // grows in amortised O(1); writes further out take the general way.
  const bool appends = row == table->RowCount();
  if (row > table->RowCount()) return false;
  TCsvDb::Row edited;
  if (col < 0) {
    TCsvDb one;
    one.LoadCsv(value);
    edited = one.RowCount() ? one.RowAt(0) : TCsvDb::Row{value};
  } else if (appends) {
    edited.resize(static_cast<std::size_t>(col) + 1);
    edited[static_cast<std::size_t>(col)] = value;
  } else {
    if (static_cast<std::size_t>(col) >= table->RowAt(row).size()) return false;
    edited = table->RowAt(row);
    edited[static_cast<std::size_t>(col)] = value;
  }
  if (appends)
    TCsvDb::CheckGrowth(row + 1,
                        std::max(width_ >= 1 ? static_cast<std::size_t>(width_) : table->Width(), edited.size()));
  if (width_ < 1 || table->RowCount() < 2) {
    // First write since the text was set: the whole table, edited, as its
    // text reads back, kept only when every row is then equally wide.
    std::string text;
    if (!textStale_ && table.use_count() == 2) {
      // Nobody else holds the table and the text can make it again: edit it
      // where it is and let it go before the table is read back.
      if (appends) {
        table->Rows().push_back(edited);
        text = table->ToCsv();
        table->Rows().pop_back();
      } else {
        TCsvDb::Row old = std::move(table->Rows()[row]);
        table->Rows()[row] = edited;
        text = table->ToCsv();
        table->Rows()[row] = std::move(old);
      }
      table.reset();
      table_.reset();
    } else {
      TCsvDb copy = *table;
      if (appends)
        copy.Rows().push_back(edited);
      else
        copy.Rows()[row] = edited;
      text = copy.ToCsv();
    }
    auto normal = std::make_shared<TCsvDb>();
    normal->LoadCsv(text);
    text.clear();
    text.shrink_to_fit();
    const std::size_t width = normal->Width();
    if (width < 1) return false;
    for (const TCsvDb::Row& r : normal->Rows())
      if (r.size() != width) return false;
    table_ = std::move(normal);
    width_ = static_cast<long long>(width);
  } else {
    // Every other row is width_ cells wide: the width stays unless this row grows it.
    const std::size_t width = static_cast<std::size_t>(width_);
    TCsvDb::Row back;
    if (edited.size() > width || !ReadBack(edited, width, back)) return false;
    // A reader still holds the kept table: it keeps its own, unchanged.
    if (table.use_count() > 2) table = std::make_shared<TCsvDb>(*table);
    if (appends)
      table->Rows().push_back(std::move(back));
    else
      table->Rows()[row] = std::move(back);
    table_ = std::move(table);
  }
  writtenRow_ = row;
  written_ = std::move(edited);
  lines_.reset();
  textStale_ = true;
  return true;
}

// The text the table was written as: every row padded to the width, the
// last row written as it was given.
void TValue::MakeText() const {
  if (integerPending_) {
    char digits[24];
    text_.assign(IntDigits(integer_, digits));
    integerPending_ = false;
    return;
  }
  const std::size_t width = static_cast<std::size_t>(width_);
  std::string out;
  out.reserve(text_.size() + 64);
  const std::vector<TCsvDb::Row>& rows = table_->Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TCsvDb::Row& r = i == writtenRow_ ? written_ : rows[i];
    if (!r.empty()) TCsvDb::AppendRowCsv(out, r, width);
    out += "\r\n";
  }
  text_ = std::move(out);
  textStale_ = false;
}

std::shared_ptr<const TValue::Lines> TValue::LinesOf() const {
  if (!lines_) {
    auto l = std::make_shared<Lines>();
    SplitLines(str(), *l);
    lines_ = std::move(l);
  }
  return lines_;
}

}  // namespace moruka
