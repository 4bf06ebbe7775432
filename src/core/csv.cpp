// CSV parsing and writing.
#include "core/csv.h"

#include "core/sjis.h"

namespace moruka {

namespace {
const std::string kEmpty;
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void TCsvDb::LoadCsv(std::string_view t) {
  rows_.clear();
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n) {
    Row row;
    for (;;) {
      // One field.
      while (i < n && IsBlank(t[i])) ++i;
      bool quoted = false;
      if (i < n && t[i] == '"') {
        quoted = true;
        ++i;
      }
      std::string value;
      while (i < n) {
        char c = t[i];
        std::size_t len = CharLen(t, i);
        if (len == 2) {
          value.append(t.substr(i, 2));
          i += 2;
          continue;
        }
        if (!quoted && (c == '\r' || c == '\n' || c == ',')) break;
        if (c == '"') {
          if (i + 1 < n && t[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          std::size_t k = i + 1;
          while (k < n && IsBlank(t[k])) ++k;
          if (k >= n || t[k] == '\r' || t[k] == '\n' || t[k] == ',') {
            ++i;
            break;
          }
        }
        value += c;
        ++i;
      }
      if (i < n && t[i] == ',') {
        ++i;
        row.push_back(Trim(value));
        // A "," at the very end still ends the row with an empty last cell.
        if (i >= n) {
          row.emplace_back();
          break;
        }
        continue;
      }
      row.push_back(Trim(value));
      if (i >= n || t[i] == '\r' || t[i] == '\n') break;
    }
    rows_.push_back(std::move(row));
    if (i < n && (t[i] == '\r' || t[i] == ',')) ++i;
    if (i < n && t[i] == '\n') ++i;
  }
}

std::size_t TCsvDb::Width() const {
  std::size_t w = 0;
  for (const Row& r : rows_) w = std::max(w, r.size());
  return w;
}

static bool NeedsQuotes(const std::string& c) {
  return c.find_first_of("\",\r\n") != std::string::npos || c.find("ID") != std::string::npos;
}

std::string TCsvDb::RowToCsv(const Row& row, std::size_t width) {
  std::string out;
  for (std::size_t c = 0; c < width; ++c) {
    if (c) out += ',';
    if (c >= row.size()) continue;
    const std::string& cell = row[c];
    if (NeedsQuotes(cell)) {
      out += '"';
      for (char ch : cell) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    } else {
      out += cell;
    }
  }
  return out;
}

std::string TCsvDb::ToCsv() const {
  std::string out;
  std::size_t w = Width();
  for (const Row& r : rows_) {
    if (!r.empty()) out += RowToCsv(r, w);
    out += "\r\n";
  }
  return out;
}

void TCsvDb::LoadTabText(std::string_view text) {
  rows_.clear();
  std::vector<std::string> lines;
  SplitLines(text, lines);
  for (const std::string& line : lines) {
    Row row;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '\t') {
        row.push_back(line.substr(start, i - start));
        start = i + 1;
      }
    }
    rows_.push_back(std::move(row));
  }
}

std::string TCsvDb::ToTabText() const {
  std::string out;
  std::size_t w = Width();
  for (const Row& r : rows_) {
    for (std::size_t c = 0; c < w; ++c) {
      if (c) out += '\t';
      if (c < r.size()) out += r[c];
    }
    out += "\r\n";
  }
  return out;
}

const std::string& TCsvDb::Cell(std::size_t col, std::size_t row) const {
  if (row >= rows_.size() || col >= rows_[row].size()) return kEmpty;
  return rows_[row][col];
}

void TCsvDb::SetCell(std::size_t col, std::size_t row, std::string text) {
  if (row >= rows_.size()) rows_.resize(row + 1);
  Row& r = rows_[row];
  if (col >= r.size()) r.resize(col + 1);
  r[col] = std::move(text);
}

const TCsvDb::Row& TCsvDb::RowAt(std::size_t row) const {
  static const Row kNoRow;
  return row < rows_.size() ? rows_[row] : kNoRow;
}

void TCsvDb::SetRow(std::size_t row, Row cells) {
  if (row >= rows_.size()) rows_.resize(row + 1);
  rows_[row] = std::move(cells);
}

}  // namespace moruka
