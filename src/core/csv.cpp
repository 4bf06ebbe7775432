// CSV parsing and writing, tab-separated and HTML output, table sorting.
#include "core/csv.h"

#include <algorithm>
#include <new>

#include "base/sjis.h"

namespace moruka {

namespace {

// Cell returns a reference to this for any row or column out of range, so the reference it hands
// out stays valid after the call.
const std::string kEmpty;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Blanks and control characters are trimmed; a NUL byte is data and stays.
inline bool IsTrimmed(unsigned char c) { return c <= 0x20 && c != 0; }

// Byte classes of the field scanner: 0 plain, 1 lead byte of a double-byte
// character, 2 stops the scan. Every stop byte is below 0x40, so it can
// never be the second byte of a double-byte character.
struct ScanTable {
  unsigned char unquoted[256];
  unsigned char quoted[256];
  ScanTable() {
    for (int c = 0; c < 256; ++c) {
      unsigned char k = IsLeadByte(static_cast<unsigned char>(c)) ? 1 : 0;
      unquoted[c] = quoted[c] = k;
    }
    // The stop bytes are written after the lead-byte pass, so they end with class 2 whatever
    // IsLeadByte gave them. Only the unquoted table stops on ",", CR and LF, which is how
    // separators inside quotes become part of the value.
    unquoted[static_cast<unsigned char>('"')] = 2;
    unquoted[static_cast<unsigned char>(',')] = 2;
    unquoted[static_cast<unsigned char>('\r')] = 2;
    unquoted[static_cast<unsigned char>('\n')] = 2;
    quoted[static_cast<unsigned char>('"')] = 2;
  }
};
const ScanTable kScan;

// Advances p over plain bytes and whole double-byte characters.
inline const char* ScanPlain(const char* p, const char* e, const unsigned char* cls) {
  while (p < e) {
    unsigned char k = cls[static_cast<unsigned char>(*p)];
    if (k == 0) {
      ++p;
    } else if (k == 1) {
      // A lead byte takes the next byte only when it is a trail byte, as
      // CharLen does everywhere, so a stray lead byte never swallows a sign.
      p += (p + 1 < e && IsTrailByte(static_cast<unsigned char>(p[1]))) ? 2 : 1;
    } else {
      break;
    }
  }
  return p;
}

// Trims both ends of a span without copying. For example, "  a\t" gives "a", and an all-blank span
// gives an empty view once b meets e.
inline std::string_view TrimView(const char* b, const char* e) {
  while (b < e && IsTrimmed(static_cast<unsigned char>(*b))) ++b;
  while (e > b && IsTrimmed(static_cast<unsigned char>(e[-1]))) --e;
  return std::string_view(b, static_cast<std::size_t>(e - b));
}

// The parser, shared by LoadCsv and CountCsvRows. The sink receives
// Cell(string_view) for every field and EndRow() after every row.
template <class Sink>
void ParseCsv(std::string_view text, Sink& sink) {
  const char* p = text.data();
  const char* const e = p + text.size();
  std::string value;
  // One pass of this loop makes one row. An empty text gives no rows, so CountCsvRows("") is 0.
  // For example, "a,\r\nb" gives the rows [a, ""] and [b], because the "," before CR opens an
  // empty field.
  while (p < e) {
    for (;;) {
      // One field.
      while (p < e && IsBlank(*p)) ++p;
      bool quoted = false;
      if (p < e && *p == '"') {
        quoted = true;
        ++p;
      }
      const unsigned char* cls = quoted ? kScan.quoted : kScan.unquoted;
      const char* start = p;
      p = ScanPlain(p, e, cls);
      // When the scan stopped at the end, a separator or a line break, no quote was met, so the
      // span is passed on uncopied. Otherwise a quote was reached, and value gathers the unescaped
      // text.
      if (p >= e || *p != '"') {
        if (!quoted) {
          // Plain field: the cell is the span itself.
          sink.Cell(TrimView(start, p));
        } else {
          // A quoted field that runs to the end of the text.
          sink.Cell(TrimView(start, p));
        }
      } else {
        // value starts with the bytes before the first quote. Each pass handles one quote, then
        // appends the next plain stretch. For example, "a""b" takes "a", turns the doubled quote
        // into one, appends "b", and closes at the last quote, giving a"b.
        value.assign(start, p);
        while (p < e) {
          char c = *p;
          if (c == '"') {
            if (p + 1 < e && p[1] == '"') {
              value += '"';
              p += 2;
            } else {
              // A single quote closes the field only if blanks and then the end, CR, LF or ","
              // follow. So "x"y" keeps its middle quote, and unquoted a"b is read as a"b.
              const char* q = p + 1;
              while (q < e && IsBlank(*q)) ++q;
              if (q >= e || *q == '\r' || *q == '\n' || *q == ',') {
                ++p;  // the closing mark; the position stays before the blanks
                break;
              }
              value += '"';
              ++p;
            }
          } else if (quoted) {
            value += c;  // unreachable: only '"' stops a quoted scan
            ++p;
          } else {
            break;  // ",", CR or LF ends an unquoted field
          }
          const char* s = p;
          p = ScanPlain(p, e, cls);
          value.append(s, p);
        }
        // The trim runs on the unescaped value, so blanks and control bytes at the edges inside
        // quotes are dropped as well.
        sink.Cell(TrimView(value.data(), value.data() + value.size()));
      }
      if (p < e && *p == ',') {
        ++p;
        continue;  // a "," always starts another field
      }
      if (p >= e || *p == '\r' || *p == '\n') break;
      // Blanks after a closing quote: another field follows.
    }
    sink.EndRow();
    // For example, "a\r\r\nb" gives three rows: [a], then [""] from the second CR, then [b]. Only
    // one CR is skipped here, and the next byte is not LF.
    if (p < e && (*p == '\r' || *p == ',')) ++p;
    if (p < e && *p == '\n') ++p;
  }
}

// Before its first cell, each new row reserves the previous row's cell count, so rows of equal
// width grow without reallocating.
struct TableSink {
  std::vector<TCsvDb::Row>& rows;
  TCsvDb::Row row;
  std::size_t lastSize = 0;
  void Cell(std::string_view v) {
    if (row.empty() && lastSize) row.reserve(lastSize);
    row.emplace_back(v);
  }
  void EndRow() {
    lastSize = row.size();
    rows.push_back(std::move(row));
    // The moved-from row is replaced by a fresh vector, so the row.empty() test in Cell sees the
    // start of the next row.
    row = TCsvDb::Row();
  }
};

// Counts EndRow calls, which match the rows LoadCsv would store, without copying any cell.
struct CountSink {
  std::size_t rows = 0;
  void Cell(std::string_view) {}
  void EndRow() { ++rows; }
};

// Each quote is copied and then written once more. For example, a"b becomes "a""b".
void AppendQuoted(std::string& out, std::string_view cell) {
  out += '"';
  std::size_t from = 0;
  for (std::size_t i = cell.find('"'); i != std::string_view::npos; i = cell.find('"', i + 1)) {
    out.append(cell, from, i + 1 - from);
    out += '"';
    from = i + 1;
  }
  out.append(cell, from, std::string_view::npos);
  out += '"';
}

}  // namespace

// The rows are cleared first, so a load replaces the whole table. FieldNames is left unchanged.
void TCsvDb::LoadCsv(std::string_view text) {
  rows_.clear();
  TableSink sink{rows_, {}, 0};
  ParseCsv(text, sink);
}

std::size_t TCsvDb::CountCsvRows(std::string_view text) {
  CountSink sink;
  ParseCsv(text, sink);
  return sink.rows;
}

// Width is 0 for an empty table.
std::size_t TCsvDb::Width() const {
  std::size_t w = 0;
  for (const Row& r : rows_) w = std::max(w, r.size());
  return w;
}

bool TCsvDb::NeedsQuotes(std::string_view c) {
  // Stepping by CharLen keeps the checks on character starts, so the second byte of a double-byte
  // character is never read as 'I' or 'D'.
  for (std::size_t i = 0; i < c.size();) {
    char ch = c[i];
    if (ch == '"' || ch == ',' || ch == '\r' || ch == '\n') return true;
    if (ch == 'I' && i + 1 < c.size() && c[i + 1] == 'D') return true;
    i += CharLen(c, i);
  }
  return false;
}

// A short row still gets width-1 commas. For example, [a] written at width 3 gives "a,,".
void TCsvDb::AppendRowCsv(std::string& out, const Row& row, std::size_t width) {
  for (std::size_t c = 0; c < width; ++c) {
    if (c) out += ',';
    if (c >= row.size()) continue;
    const std::string& cell = row[c];
    if (NeedsQuotes(cell))
      AppendQuoted(out, cell);
    else
      out += cell;
  }
}

std::string TCsvDb::RowToCsv(const Row& row, std::size_t width) {
  std::string out;
  AppendRowCsv(out, row, width);
  return out;
}

void TCsvDb::AppendCsv(std::string& out) const {
  // The estimate counts 2 bytes per row for CR LF, w separators and the cell bytes, then adds a
  // sixteenth for quoting. Empty rows are written as a bare CR LF without padding commas.
  const std::size_t w = Width();
  std::size_t size = 0;
  for (const Row& r : rows_) {
    size += 2;
    if (r.empty()) continue;
    size += w;
    for (const std::string& c : r) size += c.size();
  }
  out.reserve(out.size() + size + size / 16);
  for (const Row& r : rows_) {
    if (!r.empty()) AppendRowCsv(out, r, w);
    out += "\r\n";
  }
}

std::string TCsvDb::ToCsv() const {
  std::string out;
  AppendCsv(out);
  return out;
}

// Past the end of the text, c is taken as LF, so the last cell is stored. Every line gives at
// least one cell, with no trimming and no quotes. For example, "a\t" gives [a, ""], and an empty
// line gives [""] rather than an absent row.
void TCsvDb::LoadTabText(std::string_view text) {
  rows_.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    Row row;
    std::size_t start = i;
    for (;;) {
      char c = i < n ? text[i] : '\n';
      if (c == '\t' || c == '\r' || c == '\n') {
        row.emplace_back(text.substr(start, std::min(i, n) - start));
        if (c != '\t') break;
        start = ++i;
        continue;
      }
      i += CharLen(text, i);
    }
    rows_.push_back(std::move(row));
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
}

// Unlike AppendCsv, this pads every row to the width, empty rows included.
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

std::string TCsvDb::ToHtml(std::string_view options) const {
  std::string out = "<TABLE ";
  out += options;
  out += ">\r\n";
  std::size_t w = Width();
  for (const Row& r : rows_) {
    out += "<TR>";
    for (std::size_t c = 0; c < w; ++c) {
      out += "<TD>";
      if (c < r.size()) out += r[c];
      out += "</TD>";
    }
    out += "</TR>\r\n";
  }
  out += "</TABLE>";
  return out;
}

const std::string& TCsvDb::Cell(std::size_t col, std::size_t row) const {
  if (row >= rows_.size() || col >= rows_[row].size()) return kEmpty;
  return rows_[row][col];
}

// The row and column caps are tested first. For example, 2^22 rows at width 16 is exactly 2^26
// cells and passes, while width 17 throws.
void TCsvDb::CheckGrowth(std::size_t rows, std::size_t width) {
  if (rows > kMaxGrowRows || width > kMaxGrowCols || rows * width > kMaxGrowCells) throw std::bad_alloc();
}

// Every check runs before any resize, so an index that throws leaves the table unchanged. When the
// row is new, the check at 311 already covers the later one, because it uses max(Width(), col +
// 1).
void TCsvDb::SetCell(std::size_t col, std::size_t row, std::string text) {
  if (row >= rows_.size()) CheckGrowth(row + 1, std::max(Width(), col + 1));
  std::size_t n = std::max(rows_.size(), row + 1);
  if (row >= rows_.size()) rows_.resize(n);
  Row& r = rows_[row];
  if (col >= r.size()) {
    CheckGrowth(n, col + 1);
    r.resize(col + 1);
  }
  r[col] = std::move(text);
}

const TCsvDb::Row& TCsvDb::RowAt(std::size_t row) const {
  // A static empty row serves out-of-range reads, so the returned reference stays valid.
  static const Row kNoRow;
  return row < rows_.size() ? rows_[row] : kNoRow;
}

// cells may be empty, which stores an absent row. Any gap before row is filled with absent rows.
void TCsvDb::SetRow(std::size_t row, Row cells) {
  if (row >= rows_.size()) {
    CheckGrowth(row + 1, std::max(Width(), cells.size()));
    rows_.resize(row + 1);
  }
  rows_[row] = std::move(cells);
}

// ---- sorting ----

void TCsvDb::TrimForSort() {
  // Cells are trimmed before rows, so a row of only empty cells becomes empty and can be dropped
  // at either end. Empty rows in the middle stay. The tail is erased before the head, so b stays a
  // valid index.
  for (Row& r : rows_)
    while (!r.empty() && r.back().empty()) r.pop_back();
  std::size_t b = 0, e = rows_.size();
  while (b < e && rows_[b].empty()) ++b;
  while (e > b && rows_[e - 1].empty()) --e;
  if (e < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(e), rows_.end());
  if (b > 0) rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(b));
}

void TCsvDb::Permute(const std::vector<uint32_t>& order) {
  std::vector<Row> out;
  out.reserve(rows_.size());
  // Each listed index is moved from, so order must name every row exactly once, as both sorts
  // build it.
  for (uint32_t i : order) out.push_back(std::move(rows_[i]));
  rows_ = std::move(out);
}

// The first 8 bytes of a text as a big-endian number: comparing two of
// them orders like comparing the texts' bytes, up to a tie.
static uint64_t BytePrefix(std::string_view s) {
  uint64_t v = 0;
  // Missing bytes count as 0. For example, "ab" and "ab\0" tie on prefix, and key.compare then
  // decides.
  for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return v;
}

void TCsvDb::SortByText(std::size_t col) {
  TrimForSort();
  const std::size_t first = FirstDataRow();
  // With at most one data row there is nothing to order.
  if (rows_.size() <= first + 1) return;
  struct Item {
    uint64_t prefix;
    std::string_view key;
    uint32_t row;
  };
  std::vector<Item> items;
  items.reserve(rows_.size() - first);
  for (std::size_t i = first; i < rows_.size(); ++i) {
    // These views point into rows_, or to kEmpty for a missing cell. They stay valid because
    // nothing moves until Permute runs after the sort.
    std::string_view k = Cell(col, i);
    items.push_back({BytePrefix(k), k, static_cast<uint32_t>(i)});
  }
  TableSort(items, [](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return a.key.compare(b.key);
  });
  std::vector<uint32_t> order;
  order.reserve(rows_.size());
  // Rows before FirstDataRow(), such as the field-name row, keep their places at the front.
  for (std::size_t i = 0; i < first; ++i) order.push_back(static_cast<uint32_t>(i));
  for (const Item& it : items) order.push_back(it.row);
  Permute(order);
}

void TCsvDb::SortByNumber(std::size_t col, double (*keyOf)(std::string_view)) {
  TrimForSort();
  const std::size_t first = FirstDataRow();
  if (rows_.size() <= first + 1) return;
  struct Item {
    double key;
    uint32_t row;
  };
  std::vector<Item> items;
  items.reserve(rows_.size() - first);
  // Row numbers are stored as uint32_t, like the order that Permute takes.
  for (std::size_t i = first; i < rows_.size(); ++i) items.push_back({keyOf(Cell(col, i)), static_cast<uint32_t>(i)});
  TableSort(items, [](const Item& a, const Item& b) { return a.key < b.key ? -1 : (b.key < a.key ? 1 : 0); });
  std::vector<uint32_t> order;
  order.reserve(rows_.size());
  for (std::size_t i = 0; i < first; ++i) order.push_back(static_cast<uint32_t>(i));
  for (const Item& it : items) order.push_back(it.row);
  Permute(order);
}

}  // namespace moruka
