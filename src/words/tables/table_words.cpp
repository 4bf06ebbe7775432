// Arrays, dictionaries and CSV tables.
//
// An array is a text with one item per line (CR LF, CR or LF; a final line
// break starts no extra line); array words write every line back followed by
// CR LF. A table is a CSV text handled by TCsvDb. When 表フィールド名 is "1",
// the words that honour it treat row 0 as field names: they leave it in
// place and count, search and sort only the rows after it. The table search
// of 表検索 keeps its table until the next search or 表検索クリア.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/dictionary.h"
#include "core/faults.h"
#include "core/word_api.h"
#include "words/numbers/date_calc.h"
#include "words/numbers/number_text.h"
#include "words/tables/table_condition.h"
#include "words/text/wildcard.h"
#include "words/word_families.h"

namespace moruka {

namespace {

using Row = TCsvDb::Row;

// Raised by the words whose result would pass the growth limits of TCsvDb, which they check before
// building it.
constexpr const auto& kOutOfMemory = "メモリが足りません"_sj;

bool FieldNamesOn(Interp& in) {
  // Only the exact value "1" turns field names on; an unset word, "01" or " 1" leaves them off.
  THashNode* v = FindWord(in, "表フィールド名"_sj);
  return v && v->Value == "1";
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  SplitLines(text, out);
  return out;
}

void SetTagged(Interp& in, std::string value, const char* tag) {
  // Value, tag and last kind are set together, so それ and the next kind test agree.
  Sore(in).Value = std::move(value);
  Sore(in).Tag = tag;
  SetLastKind(in, tag);
}

void SetInteger(Interp& in, long long v) { SetTagged(in, IntText(v), kTagNumber); }

// Results of the words whose tag column says the tag of それ stays as it was.
void SetKeepTag(Interp& in, std::string value) { SetResult(in, std::move(value), kTagText); }

// A column argument: an integer text, else -1.
int ColumnArg(std::string_view text) { return IntegerTextOr(text, -1); }

struct TableAndColumn {
  std::string table;
  std::size_t col = 0;
};

// The table and column of the statistics and sort words: the column must be
// 0 or more, else the argument error.
TableAndColumn TableWithColumn(Interp& in, const THashNode& w) {
  Args a(in, w);
  std::string colText = a.Text(1);
  TableAndColumn r;
  r.table = a.Text(0);
  // A text that is not an integer reads as -1 and fails just like a negative column.
  int col = IntegerTextOr(colText, -1);
  if (col < 0) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {WordName(in, w)});
  r.col = static_cast<std::size_t>(col);
  return r;
}

TCsvDb LoadTable(std::string_view text, bool fieldNames) {
  TCsvDb db;
  db.LoadCsv(text);
  db.FieldNames = fieldNames;
  return db;
}

// A negative column reads as one shared empty text on every row. KeyJoin passes its column
// arguments through here without checking them.
const std::string& CellAt(const TCsvDb& db, std::size_t row, int col) {
  static const std::string kEmpty;
  return col < 0 ? kEmpty : db.Cell(static_cast<std::size_t>(col), row);
}

bool Contains(std::string_view text, std::string_view word) { return FindChar(text, word) != std::string_view::npos; }

// ---- array words ----

void RowCount(Interp& in, THashNode& w) {
  // A variable's kept table answers at once: 要素数 in a loop stays cheap.
  Args a(in, w);
  const THashNode* v = a.Variable(0);
  std::size_t n = v ? v->Value.Table().RowCount() : TCsvDb::CountCsvRows(a.Text(0));
  // With field names on, a table of 3 rows counts 2. An empty table stays 0 rather than wrapping
  // below zero.
  if (FieldNamesOn(in) && n > 0) --n;
  SetInteger(in, static_cast<long long>(n));
}

void ColumnCount(Interp& in, THashNode& w) {
  TCsvDb db;
  db.LoadCsv(Args(in, w).Text(0));
  SetInteger(in, static_cast<long long>(db.Width()));
}

// ASCII and full-width Latin letters folded to upper case, by characters.
std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // Of double-byte characters, only the 26 full-width lower-case letters change; every other one
    // is kept byte for byte.
    if (CharLen(out, i) == 2) {
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (c == 0x82 && d >= 0x81 && d <= 0x9A) out[i + 1] = static_cast<char>(d - 0x21);  // ａ-ｚ -> Ａ-Ｚ
      i += 2;
    } else {
      out[i] = AsciiUpperByte(out[i]);
      ++i;
    }
  }
  return out;
}

void SortLines(Interp& in, THashNode& w) {
  std::vector<std::string> lines = Lines(Args(in, w).Text(0));
  std::vector<std::pair<std::string, uint32_t>> keys;
  keys.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) keys.emplace_back(FoldCase(lines[i]), static_cast<uint32_t>(i));
  // Keys compare as bytes and the sort is stable, so "b", "A", "a" become "A", "a", "b": "A" and
  // "a" fold to the same key and keep their input order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(lines.size());
  // Each line is moved out by its saved index, so the output holds the lines as written, not their
  // folded keys.
  for (const auto& k : keys) out.push_back(std::move(lines[k.second]));
  SetKeepTag(in, CrLfTerminated(out));
}

void NumericSortLines(Interp& in, THashNode& w) {
  std::vector<std::string> lines = Lines(Args(in, w).Text(0));
  struct Item {
    Num key;
    uint32_t line;
  };
  std::vector<Item> items;
  items.reserve(lines.size());
  // Each number keeps its line's index, so a line "007" comes back as "007", not as the number it
  // read as.
  for (std::size_t i = 0; i < lines.size(); ++i) items.push_back({TextToNumber(lines[i]), static_cast<uint32_t>(i)});
  // The whole part of the difference: lines less than 1 apart compare equal.
  TableSort(items, [](const Item& a, const Item& b) { return ToInt32(std::trunc(CheckedNumber(a.key - b.key))); });
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const Item& it : items) out.push_back(std::move(lines[it.line]));
  SetKeepTag(in, CrLfTerminated(out));
}

void ReverseRows(Interp& in, THashNode& w) {
  TCsvDb db;
  db.LoadCsv(Args(in, w).Text(0));
  // All rows are reversed, row 0 included, whatever 表フィールド名 says. The text is read and written
  // back as CSV.
  std::reverse(db.Rows().begin(), db.Rows().end());
  SetKeepTag(in, db.ToCsv());
}

void Shuffle(Interp& in, THashNode& w) {
  std::vector<std::string> lines = Lines(Args(in, w).Text(0));
  // The cap keeps n within int and leaves room for k to reach n in the loop below without
  // overflowing.
  const int n = static_cast<int>(std::min<std::size_t>(lines.size(), INT32_MAX - 1));
  if (n > 0) {
    for (int k = 0; k <= n; ++k) {
      // There are n+1 swaps of two randomly drawn lines, so a 3-line array gets 4 swaps. Drawing
      // the same line twice leaves it in place.
      int a = RandomBelow(in, n);
      int b = RandomBelow(in, n);
      std::swap(lines[static_cast<std::size_t>(a)], lines[static_cast<std::size_t>(b)]);
    }
  }
  SetKeepTag(in, CrLfTerminated(lines));
}

void InsertLine(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string text = a.Text(2);
  std::string index = a.Text(1);
  std::vector<std::string> lines = Lines(a.Text(0));
  int i = ToInt32(std::trunc(TextToNumber(index)));
  // A negative index returns before setting それ.
  if (i < 0) return;
  std::size_t at = static_cast<std::size_t>(i);
  // An index below the line count inserts before that line. An index equal to the count goes to
  // the padding path below with nothing to pad, and so appends.
  if (at < lines.size()) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    SetKeepTag(in, CrLfTerminated(lines));
    return;
  }
  // Empty lines up to line i, which becomes the text.
  std::size_t pad = at - lines.size();
  if (pad > TCsvDb::kMaxGrowRows) RaisePlain(kOutOfMemory);
  std::string out = CrLfTerminated(lines);
  out.reserve(out.size() + pad * 2 + text.size() + 2);
  for (std::size_t k = 0; k < pad; ++k) out += "\r\n";
  out += text;
  out += "\r\n";
  SetKeepTag(in, std::move(out));
}

void DeleteLine(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string index = a.Text(1);
  std::vector<std::string> lines = Lines(a.Text(0));
  int i = ToInt32(std::trunc(TextToNumber(index)));
  // An index outside the array returns without setting それ.
  if (i < 0 || static_cast<std::size_t>(i) >= lines.size()) return;
  lines.erase(lines.begin() + i);
  SetKeepTag(in, CrLfTerminated(lines));
}

// ---- statistics ----

std::vector<double> StatValues(std::string_view text) {
  std::vector<double> v;
  std::vector<std::string> lines;
  SplitLines(text, lines);
  for (const std::string& l : lines) {
    // Lines are made half-width and trimmed before reading, and lines left empty add no value.
    std::string t = Trim(ToHalfWidthText(l));
    if (t.empty()) continue;
    v.push_back(NumberToDouble(TextToNumber(t)));
  }
  // With no values at all the list holds one 0. So sum, average, maximum and minimum answer 0, and
  // the variance words fail for want of a second value.
  if (v.empty()) v.push_back(0);
  return v;
}

Num Sum(const std::vector<double>& v) {
  Num s = 0;
  for (double x : v) s += x;
  return s;
}

Num Variance(const std::vector<double>& v) {
  // Example: 2 and 4 give mean 3; the squares give 1 + 1 = 2, divided by n-1 = 1, so the variance
  // is 2.
  if (v.size() < 2) RaisePlain(fault::kFloatDivZero);
  Num mean = Sum(v) / static_cast<Num>(v.size());
  Num s = 0;
  for (double x : v) s += (x - mean) * (x - mean);
  return s / static_cast<Num>(v.size() - 1);
}

void ArraySum(Interp& in, THashNode& w) { SetResultNumber(in, Sum(StatValues(Args(in, w).Text(0)))); }

void ArrayAverage(Interp& in, THashNode& w) {
  std::vector<double> v = StatValues(Args(in, w).Text(0));
  // StatValues never returns an empty list, so n is never 0 here.
  SetResultNumber(in, Sum(v) / static_cast<Num>(v.size()));
}

void ArrayVariance(Interp& in, THashNode& w) { SetResultNumber(in, Variance(StatValues(Args(in, w).Text(0)))); }

void ArrayStdDev(Interp& in, THashNode& w) {
  SetResultNumber(in, std::sqrt(Variance(StatValues(Args(in, w).Text(0)))));
}

void ArrayMax(Interp& in, THashNode& w) {
  std::vector<double> v = StatValues(Args(in, w).Text(0));
  SetResultNumber(in, *std::max_element(v.begin(), v.end()));
}

void ArrayMin(Interp& in, THashNode& w) {
  std::vector<double> v = StatValues(Args(in, w).Text(0));
  SetResultNumber(in, *std::min_element(v.begin(), v.end()));
}

// ---- dictionaries ----

void ListKeys(Interp& in, THashNode& word) {
  // The raw argument names the object itself, not its value; quotes around the name are removed.
  std::string name = Args(in, word).Raw(0);
  name = Unquote(name);
  THashNode* w = FindWord(in, name);
  if (!w) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  std::string out;
  if (w->Kind == kDictionary) {
    // A dictionary without a record table lists nothing.
    if (w->Dict)
      for (THashNode* r : w->Dict->AllRecords()) {
        out += r->Name;
        out += "\r\n";
      }
  } else {
    std::vector<std::string> lines;
    SplitLines(w->Value, lines);
    for (const std::string& l : lines) {
      std::size_t eq = l.find('=');
      // Each line gives the text before its first "=": "a=1" gives "a", and a line without "=" is
      // kept whole.
      out.append(l, 0, eq);
      out += "\r\n";
    }
  }
  SetResultText(in, std::move(out));
}

// ---- pick-up ----

// Tests a cell or line against the word of a pick-up or search.
class Matcher {
 public:
  // exact: equality; else a wildcard match when the word holds one of the
  // wildcard characters, containment otherwise.
  Matcher(std::string word, bool exact, std::string_view wildcardChars) : word_(std::move(word)), exact_(exact) {
    // Callers choose the wildcard set: pick-up passes "*?[", search only "*?", so a "[" in a
    // search word is matched as plain text.
    if (!exact_ && word_.find_first_of(wildcardChars) != std::string::npos)
      pattern_ = std::make_unique<WildPattern>(word_);
  }
  bool operator()(std::string_view text) const {
    if (exact_) return text == word_;
    if (pattern_) return pattern_->Match(text);
    return Contains(text, word_);
  }

 private:
  std::string word_;
  bool exact_;
  std::unique_ptr<WildPattern> pattern_;
};

void PickUp(Interp& in, const THashNode& w, bool exact) {
  Args a(in, w);
  std::string word = a.Text(2);
  int col = ColumnArg(a.Text(1));
  std::string table = a.Text(0);
  // Only the exact pick-up needs a column. The other pick-up, given a negative or non-integer
  // column, tests whole lines.
  if (exact && col < 0)
    RaiseError("\"%s\"命令の引数に誤りがあります。列の指定は、0以上を指定する必要があります。"_sj, {WordName(in, w)});
  const bool names = FieldNamesOn(in);
  const std::size_t first = names ? 1 : 0;
  std::unique_ptr<Matcher> match;
  // An empty word creates no matcher, so no data row is kept.
  if (!word.empty()) match = std::make_unique<Matcher>(word, exact, "*?[");
  if (col < 0) {
    // In this whole-line path, row 0 is skipped when field names are on and does not appear in the
    // result.
    std::vector<std::string> lines = Lines(table), kept;
    if (match)
      for (std::size_t i = first; i < lines.size(); ++i)
        if ((*match)(lines[i])) kept.push_back(std::move(lines[i]));
    SetResultText(in, CrLfTerminated(kept));
    return;
  }
  TCsvDb db;
  db.LoadCsv(table);
  TCsvDb out;
  std::vector<Row>& rows = db.Rows();
  // In the column path, row 0 is copied to the result first when field names are on.
  if (names && !rows.empty()) out.Rows().push_back(std::move(rows[0]));
  if (match)
    for (std::size_t i = first; i < rows.size(); ++i)
      if ((*match)(db.Cell(static_cast<std::size_t>(col), i))) out.Rows().push_back(std::move(rows[i]));
  SetResultText(in, out.ToCsv());
}

void PickUpWord(Interp& in, THashNode& w) { PickUp(in, w, false); }
void ExactPickUpWord(Interp& in, THashNode& w) { PickUp(in, w, true); }

// ---- table search ----

struct TFindCsv {
  bool active = false;
  // Set once a step runs past the last row. Later steps answer -1 until a new search starts.
  bool done = false;
  TCsvDb table;
  int col = -1;
  // The row where the next step resumes, one past the last hit.
  std::size_t next = 0;
  bool exact = true;
  std::unique_ptr<Matcher> match;
};

struct TableState : FamilyState {
  TFindCsv find;
};
TFindCsv& FindState(Interp& in) { return State<TableState>(in).find; }

long long SearchStep(Interp& in) {
  TFindCsv& s = FindState(in);
  if (!s.active || s.done) return -1;
  const std::vector<Row>& rows = s.table.Rows();
  // Row numbers count from row 0 of the table, so with field names on, the first data row found is
  // 1.
  for (std::size_t r = s.next; r < rows.size(); ++r) {
    bool hit = false;
    if (s.col >= 0) {
      hit = (*s.match)(s.table.Cell(static_cast<std::size_t>(s.col), r));
    } else if (s.exact) {
      for (const std::string& c : rows[r])
        if ((*s.match)(c)) {
          hit = true;
          break;
        }
    } else {
      // Pattern search without a column tests the row written back as CSV text. A row a,b is
      // tested as "a,b", so a word may span cells.
      hit = (*s.match)(TCsvDb::RowToCsv(rows[r], rows[r].size()));
    }
    if (hit) {
      s.next = r + 1;
      return static_cast<long long>(r);
    }
  }
  s.done = true;
  s.next = rows.size();
  return -1;
}

void StartSearch(Interp& in, const THashNode& w, bool exact) {
  Args a(in, w);
  std::string key = a.Text(2);
  int col = ColumnArg(a.Text(1));
  std::string table = a.Text(0);
  TFindCsv& s = FindState(in);
  // The whole state is reset before loading, so the table of an earlier search is released first.
  s = TFindCsv();
  s.table.LoadCsv(table);
  s.col = col;
  s.exact = exact;
  s.match = std::make_unique<Matcher>(key, exact, "*?");
  s.next = FieldNamesOn(in) ? 1 : 0;
  s.active = true;
  // The first hit is returned at once; 表検索次の値 continues from the row after it.
  SetInteger(in, SearchStep(in));
}

void SearchExact(Interp& in, THashNode& w) { StartSearch(in, w, true); }
void SearchPattern(Interp& in, THashNode& w) { StartSearch(in, w, false); }
void SearchNext(Interp& in, THashNode&) { SetInteger(in, SearchStep(in)); }
// After clearing, the state is inactive, so 表検索次の値 answers -1.
void SearchClear(Interp& in, THashNode&) { FindState(in) = TFindCsv(); }

// ---- column statistics ----

enum class ColumnStat { Max, Min, Sum, Mean };

void ColumnStatistic(Interp& in, const THashNode& w, ColumnStat kind) {
  TableAndColumn a = TableWithColumn(in, w);
  const std::size_t col = a.col;
  TCsvDb db = LoadTable(a.table, FieldNamesOn(in));
  std::size_t first = db.FirstDataRow();
  Num result = 0, sum = 0;
  bool any = false;
  for (std::size_t r = first; r < db.RowCount(); ++r) {
    Num v = TextToNumber(db.Cell(col, r));
    sum += v;
    // The first value seeds the result, so the maximum of -3 and -1 is -1, not 0.
    if (!any)
      result = v;
    else if (kind == ColumnStat::Max)
      result = std::max(result, v);
    else if (kind == ColumnStat::Min)
      result = std::min(result, v);
    any = true;
  }
  // n counts only data rows, so a table holding nothing but field names gives a mean of 0 without
  // dividing.
  std::size_t n = db.RowCount() > first ? db.RowCount() - first : 0;
  if (kind == ColumnStat::Sum) result = sum;
  if (kind == ColumnStat::Mean) result = n ? sum / static_cast<Num>(n) : 0;
  SetResultNumber(in, result);
}

void TableMax(Interp& in, THashNode& w) { ColumnStatistic(in, w, ColumnStat::Max); }
void TableMin(Interp& in, THashNode& w) { ColumnStatistic(in, w, ColumnStat::Min); }
void TableSum(Interp& in, THashNode& w) { ColumnStatistic(in, w, ColumnStat::Sum); }
void TableMean(Interp& in, THashNode& w) { ColumnStatistic(in, w, ColumnStat::Mean); }

// ---- sorting and row order ----

double NumberKey(std::string_view s) { return NumberToDouble(TextToNumber(s)); }

void TableSortText(Interp& in, THashNode& w) {
  TableAndColumn a = TableWithColumn(in, w);
  const std::size_t col = a.col;
  TCsvDb db = LoadTable(a.table, FieldNamesOn(in));
  db.SortByText(col);
  SetResultText(in, db.ToCsv());
}

void TableSortNumber(Interp& in, THashNode& w) {
  TableAndColumn a = TableWithColumn(in, w);
  const std::size_t col = a.col;
  TCsvDb db = LoadTable(a.table, FieldNamesOn(in));
  db.SortByNumber(col, NumberKey);
  SetKeepTag(in, db.ToCsv());
}

void TableSortDate(Interp& in, THashNode& w) {
  TableAndColumn a = TableWithColumn(in, w);
  const std::size_t col = a.col;
  TCsvDb db = LoadTable(a.table, FieldNamesOn(in));
  db.SortByNumber(col, DateKey);
  SetKeepTag(in, db.ToCsv());
}

void TableReverse(Interp& in, THashNode& w) {
  TCsvDb db = LoadTable(Args(in, w).Text(0), FieldNamesOn(in));
  std::vector<Row>& rows = db.Rows();
  // Only the rows after the field names are reversed: with names on, rows H,1,2,3 become H,3,2,1.
  if (rows.size() > db.FirstDataRow())
    std::reverse(rows.begin() + static_cast<std::ptrdiff_t>(db.FirstDataRow()), rows.end());
  SetKeepTag(in, db.ToCsv());
}

// ---- columns ----

// Inserts a cell at col in every row, padding shorter rows; `cellOf(r)` gives row r's new cell.
template <class CellOf>
void InsertColumn(TCsvDb& db, std::size_t col, CellOf cellOf) {
  // The growth limit is checked before any row changes.
  TCsvDb::CheckGrowth(db.RowCount(), std::max(db.Width() + 1, col + 1));
  std::vector<Row>& rows = db.Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Row& row = rows[r];
    // A row shorter than col is first padded with empty cells: inserting at column 4 into a,b
    // gives a,b,,,new.
    if (row.size() < col) row.resize(col);
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(col), cellOf(r));
  }
}

void ColumnInsert(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string colText = a.Text(1);
  std::string table = a.Text(0);
  // Unlike ColumnArg, this truncates a number, so "2.7" inserts at column 2. A negative column
  // returns without setting それ.
  int col = ToInt32(std::trunc(TextToNumber(colText)));
  if (col < 0) return;
  TCsvDb db;
  db.LoadCsv(table);
  InsertColumn(db, static_cast<std::size_t>(col), [](std::size_t) { return std::string(); });
  SetKeepTag(in, db.ToCsv());
}

void ColumnDelete(Interp& in, THashNode& w) {
  Args a(in, w);
  int col = ColumnArg(a.Text(1));
  std::string table = a.Text(0);
  if (col < 0) return;
  TCsvDb db;
  db.LoadCsv(table);
  // Rows too short to have the column stay as they are.
  for (Row& row : db.Rows())
    if (static_cast<std::size_t>(col) < row.size()) row.erase(row.begin() + col);
  SetKeepTag(in, db.ToCsv());
}

void ColumnCopy(Interp& in, THashNode& w) {
  Args a(in, w);
  int col = ColumnArg(a.Text(1));
  std::string table = a.Text(0);
  if (col < 0) return;
  TCsvDb db;
  db.LoadCsv(table);
  std::string out;
  // Every row is copied, row 0 included, one line per row.
  for (std::size_t r = 0; r < db.RowCount(); ++r) {
    out += db.Cell(static_cast<std::size_t>(col), r);
    out += "\r\n";
  }
  SetKeepTag(in, std::move(out));
}

void ColumnPaste(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string text = a.Text(2);
  int col = ColumnArg(a.Text(1));
  std::string table = a.Text(0);
  if (col < 0) return;
  TCsvDb db;
  db.LoadCsv(table);
  std::vector<std::string> lines = Lines(text);
  // Line r becomes the new cell of row r. Lines beyond the last row are dropped, and rows beyond
  // the last line get an empty cell.
  InsertColumn(db, static_cast<std::size_t>(col),
               [&](std::size_t r) { return r < lines.size() ? std::move(lines[r]) : std::string(); });
  SetKeepTag(in, db.ToCsv());
}

void ColumnMove(Interp& in, THashNode& w) {
  Args a(in, w);
  int to = ColumnArg(a.Text(2));
  int from = ColumnArg(a.Text(1));
  TCsvDb db;
  db.LoadCsv(a.Text(0));
  for (Row& row : db.Rows()) {
    long long size = static_cast<long long>(row.size());
    // Every row must hold both positions; one short row raises before それ is set. A non-integer
    // argument shows as -1 in the message. A table without rows comes back empty.
    if (from < 0 || from >= size) RaisePlain("リストのインデックスが範囲を超えています("_sj + IntText(from) + ")");
    if (to < 0 || to >= size) RaisePlain("リストのインデックスが範囲を超えています("_sj + IntText(to) + ")");
    // The cell is removed first, then inserted at `to` in the shortened row: moving from 0 to 2 in
    // a,b,c gives b,c,a.
    std::string cell = std::move(row[static_cast<std::size_t>(from)]);
    row.erase(row.begin() + from);
    row.insert(row.begin() + to, std::move(cell));
  }
  SetKeepTag(in, db.ToCsv());
}

void ColumnReplace(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string to = a.Text(3);
  std::string from = a.Text(2);
  int col = ColumnArg(a.Text(1));
  std::string table = a.Text(0);
  if (col < 0) return;
  TCsvDb db;
  db.LoadCsv(table);
  // An empty search text changes no cell, but the table still comes back rewritten as CSV.
  if (!from.empty())
    for (Row& row : db.Rows())
      if (static_cast<std::size_t>(col) < row.size()) {
        std::string& cell = row[static_cast<std::size_t>(col)];
        if (Contains(cell, from)) cell = ReplaceAllChars(cell, from, to);
      }
  SetKeepTag(in, db.ToCsv());
}

void RemoveDuplicates(Interp& in, THashNode& w) {
  Args a(in, w);
  int col = ColumnArg(a.Text(1));
  TCsvDb db;
  db.LoadCsv(a.Text(0));
  std::vector<Row>& rows = db.Rows();
  std::vector<std::string> wholeRows;
  if (col < 0) {
    std::size_t width = db.Width();
    wholeRows.reserve(rows.size());
    // Without a column, each row's key is its CSV text written at the table's width, so rows
    // compare as whole rows.
    for (const Row& r : rows) wholeRows.push_back(TCsvDb::RowToCsv(r, width));
  }
  std::vector<char> keep(rows.size(), 0);
  {
    // The set holds views into wholeRows and into the cells, so it lives only in this block and is
    // gone before the rows are moved below.
    std::unordered_set<std::string_view> seen;
    seen.reserve(rows.size() * 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string_view key = col < 0 ? std::string_view(wholeRows[r]) : std::string_view(CellAt(db, r, col));
      // Only the first row with each key is kept. Row 0 is tested like any other row, whatever
      // 表フィールド名 says.
      keep[r] = seen.insert(key).second ? 1 : 0;
    }
  }
  std::size_t k = 0;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (keep[r]) {
      // Kept rows move forward in place and keep their order.
      if (k != r) rows[k] = std::move(rows[r]);
      ++k;
    }
  rows.resize(k);
  SetKeepTag(in, db.ToCsv());
}

void Transpose(Interp& in, THashNode& w) {
  TCsvDb db;
  db.LoadCsv(Args(in, w).Text(0));
  const std::vector<Row>& rows = db.Rows();
  // Length of every new row: one past the last non-empty cell of the column.
  std::vector<std::size_t> length;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty()) {
        if (length.size() <= c) length.resize(c + 1, 0);
        // Example: rows "a,b" and "c," give column 0 length 2 and column 1 length 1, so the new
        // rows are built as "a,c" and "b".
        length[c] = r + 1;
      }
  std::size_t cells = 0;
  for (std::size_t n : length) cells += n;
  // The total cell count is checked before any new row is built.
  if (cells > TCsvDb::kMaxGrowCells) RaisePlain(kOutOfMemory);
  TCsvDb out;
  out.Rows().resize(length.size());
  for (std::size_t c = 0; c < length.size(); ++c) {
    Row& nr = out.Rows()[c];
    nr.reserve(length[c]);
    for (std::size_t r = 0; r < length[c]; ++r) nr.push_back(db.Cell(c, r));
  }
  out.TrimForSort();
  SetResultText(in, out.ToCsv());
}

void KeyJoin(Interp& in, THashNode& w) {
  Args args(in, w);
  int colB = ColumnArg(args.Text(3));
  std::string textB = args.Text(2);
  int colA = ColumnArg(args.Text(1));
  std::string textA = args.Text(0);
  const bool names = FieldNamesOn(in);
  TCsvDb a = LoadTable(textA, names), b = LoadTable(textB, names);
  const std::size_t widthA = a.Width();
  const std::size_t widthB = b.Width();
  // The limit counts every row of A at the combined width, checked before any row grows.
  if (a.RowCount() * (widthA + widthB) > TCsvDb::kMaxGrowCells) RaisePlain(kOutOfMemory);
  auto append = [&](Row& dst, const Row& src) {
    // Each row of A is padded to A's width first, so B's cells start at the same column in every
    // joined row.
    if (dst.size() < widthA) dst.resize(widthA);
    for (std::size_t c = 0; c < src.size(); ++c)
      if (colB < 0 || c != static_cast<std::size_t>(colB)) dst.push_back(src[c]);
  };
  // With field names on, B's names are appended to A's, with the key column left out as for data
  // rows.
  if (names && a.RowCount() > 0 && b.RowCount() > 0) append(a.Rows()[0], b.Rows()[0]);
  std::unordered_map<std::string_view, std::size_t> firstRow;
  firstRow.reserve(b.RowCount() * 2);
  // try_emplace keeps the first row of B for each key. The keys are views into B's cells, which
  // stay untouched while A's rows grow.
  for (std::size_t r = 0; r < b.RowCount(); ++r) firstRow.try_emplace(CellAt(b, r, colB), r);
  for (std::size_t r = a.FirstDataRow(); r < a.RowCount(); ++r) {
    auto it = firstRow.find(CellAt(a, r, colA));
    // Rows of A whose key is not in B stay as they are. A key whose first row in B is row 0 joins
    // nothing, with or without field names.
    if (it == firstRow.end() || it->second == 0) continue;
    append(a.Rows()[r], b.Rows()[it->second]);
  }
  SetKeepTag(in, a.ToCsv());
}

// ---- conditions (表条件抽出) ----

void ConditionExtract(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string cond = a.Text(1);
  TCsvDb db;
  db.LoadCsv(a.Text(0));
  // 表条件抽出 always treats row 0 as field names, whatever 表フィールド名 says.
  db.FieldNames = true;
  std::vector<Row>& rows = db.Rows();
  if (rows.empty()) {
    SetResultText(in, std::string());
    return;
  }
  // The condition holds row 0 by reference, so every row is tested before any row is moved out
  // below. Reading errors raise here, before any result is set.
  TCondition c(cond, rows[0]);
  TCsvDb out;
  std::vector<Row>& kept = out.Rows();
  std::vector<char> keep(rows.size(), 0);
  // Row 0 is always kept.
  keep[0] = 1;
  for (std::size_t r = 1; r < rows.size(); ++r) keep[r] = c.Evaluate(rows[r]) ? 1 : 0;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (keep[r]) kept.push_back(std::move(rows[r]));
  SetResultText(in, out.ToCsv());
}

// ---- conversions ----

void ToTabSeparated(Interp& in, THashNode& w) {
  TCsvDb db;
  db.LoadCsv(Args(in, w).Text(0));
  // The table is read as CSV and written as tab text; 1163 does the reverse through the same
  // TCsvDb.
  SetKeepTag(in, db.ToTabText());
}

void ToCommaSeparated(Interp& in, THashNode& w) {
  TCsvDb db;
  db.LoadTabText(Args(in, w).Text(0));
  SetKeepTag(in, db.ToCsv());
}

}  // namespace

namespace {
// 要素数 and 表行数 share one routine, as do ハッシュキー列挙 and 辞書項目列挙.
const WordDef kWords[] = {
    {"要素数"_sj, RowCount},
    {"表行数"_sj, RowCount},
    {"表列数"_sj, ColumnCount},
    {"ソート"_sj, SortLines},
    {"数値ソート"_sj, NumericSortLines},
    {"逆にする"_sj, ReverseRows},
    {"配列シャッフル"_sj, Shuffle},
    {"行挿入"_sj, InsertLine},
    {"行削除"_sj, DeleteLine},
    {"配列合計値"_sj, ArraySum},
    {"配列平均値"_sj, ArrayAverage},
    {"配列分散値"_sj, ArrayVariance},
    {"標準偏差値"_sj, ArrayStdDev},
    {"配列最大値"_sj, ArrayMax},
    {"配列最小値"_sj, ArrayMin},
    {"ハッシュキー列挙"_sj, ListKeys},
    {"辞書項目列挙"_sj, ListKeys},
    {"表ピックアップ"_sj, PickUpWord},
    {"表完全一致ピックアップ"_sj, ExactPickUpWord},
    {"表検索"_sj, SearchExact},
    {"表曖昧検索"_sj, SearchPattern},
    {"表検索次の値"_sj, SearchNext},
    {"表検索クリア"_sj, SearchClear},
    {"表最大値"_sj, TableMax},
    {"表最小値"_sj, TableMin},
    {"表合計"_sj, TableSum},
    {"表平均値"_sj, TableMean},
    {"表ソート"_sj, TableSortText},
    {"表数値ソート"_sj, TableSortNumber},
    {"表日付ソート"_sj, TableSortDate},
    {"表反転"_sj, TableReverse},
    {"表列挿入"_sj, ColumnInsert},
    {"表列削除"_sj, ColumnDelete},
    {"表列コピー"_sj, ColumnCopy},
    {"表列貼付け"_sj, ColumnPaste},
    {"表列移動"_sj, ColumnMove},
    {"表列指定置換"_sj, ColumnReplace},
    {"表重複項目削除"_sj, RemoveDuplicates},
    {"表行列交換"_sj, Transpose},
    {"表キー合成"_sj, KeyJoin},
    {"表条件抽出"_sj, ConditionExtract},
    {"タブ区切りに変換"_sj, ToTabSeparated},
    {"カンマ区切りに変換"_sj, ToCommaSeparated},
};
}  // namespace

const WordFamily kTableFamily{"tables", kWords, kNoState, kComputeOnly};

}  // namespace moruka
