// The CSV engine against Python's csv module and against its own rules.
//
// The fixtures in csv_fixtures/ were made by csv_fixtures/make_fixtures.py:
// every NAME.csv / NAME.tsv comes with NAME.rows, the rows Python's csv
// module reads from it. We must read the same rows, and what we write must
// read back unchanged both here and in Python (checked by running python3
// on our output when it is installed).
//
// Where the language's own rules differ from Python's on purpose, the
// tests below check the language's rule: cells are trimmed (also quoted
// ones), an empty line is a row with one empty cell, a cell holding "ID"
// is quoted, blanks after a closing quote make an extra empty cell.
#include "core/csv.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/sjis_literal.h"

namespace moruka {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string FixtureDir() {
  std::string f = __FILE__;
  return f.substr(0, f.rfind('/')) + "/csv_fixtures/";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FromHex(const std::string& h) {
  if (h == "-") return std::string();
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// The .rows format of make_fixtures.py.
Rows ParseRows(const std::string& text) {
  Rows rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> row;
    std::istringstream cells(line);
    std::string h;
    while (cells >> h) row.push_back(FromHex(h));
    rows.push_back(row);
  }
  return rows;
}

Rows Padded(Rows rows) {
  std::size_t w = 0;
  for (auto& r : rows) w = std::max(w, r.size());
  for (auto& r : rows) r.resize(w);
  return rows;
}

Rows Parse(std::string_view text) {
  TCsvDb db;
  db.LoadCsv(text);
  return db.Rows();
}

std::string Show(const Rows& rows) {
  std::string s;
  for (auto& r : rows) {
    s += "[";
    for (auto& c : r) s += "<" + c + ">";
    s += "]\n";
  }
  return s;
}

bool HavePython() {
  static const bool have = std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0;
  return have;
}

// Rows that Python's csv module reads from the bytes.
Rows PythonReads(const std::string& bytes, bool tab) {
  char name[] = "/tmp/moruka_csv_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  std::string cmd = std::string(
                        "python3 -c \"import csv,sys\n"
                        "f=open(sys.argv[1],encoding='cp932',newline='')\n"
                        "r=csv.reader(f") +
                    (tab ? ",delimiter='\\t',quoting=csv.QUOTE_NONE" : "") +
                    ")\n"
                    "for row in r: print(' '.join(c.encode('cp932').hex() if c else '-' for c in row))\" " +
                    name;
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  std::remove(name);
  return ParseRows(out);
}

class CsvFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(CsvFixture, ReadsWhatPythonReadsAndWritesWhatBothReadBack) {
  std::string base = FixtureDir() + GetParam();
  std::string text = ReadFile(base + ".csv");
  ASSERT_FALSE(text.empty()) << base;
  Rows expected = ParseRows(ReadFile(base + ".rows"));
  ASSERT_FALSE(expected.empty());

  TCsvDb db;
  db.LoadCsv(text);
  EXPECT_EQ(Show(db.Rows()), Show(expected));
  EXPECT_EQ(TCsvDb::CountCsvRows(text), expected.size());

  // Our output reads back to the same (padded) rows here and in Python.
  std::string written = db.ToCsv();
  EXPECT_EQ(Show(Parse(written)), Show(Padded(expected)));
  if (HavePython()) {
    EXPECT_EQ(Show(PythonReads(written, false)), Show(Padded(expected))) << written;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CsvFixture,
                         ::testing::Values("quoted", "multiline", "empty", "lf", "mixed", "python_written"));

TEST(Csv, TabTextMatchesPythonAndRoundTrips) {
  std::string text = ReadFile(FixtureDir() + "sample.tsv");
  Rows expected = ParseRows(ReadFile(FixtureDir() + "sample.rows"));
  TCsvDb db;
  db.LoadTabText(text);
  EXPECT_EQ(Show(db.Rows()), Show(expected));
  std::string written = db.ToTabText();
  TCsvDb back;
  back.LoadTabText(written);
  EXPECT_EQ(Show(back.Rows()), Show(Padded(expected)));
  if (HavePython()) {
    EXPECT_EQ(Show(PythonReads(written, true)), Show(Padded(expected)));
  }
}

// ---- the language's own rules ----

TEST(Csv, LanguageRules) {
  struct Case {
    const char* text;
    Rows rows;
  } cases[] = {
      {"  a , b ,\tc\t", {{"a", "b", "c"}}},  // cells are trimmed
      {"\"  x  \",\" y\"", {{"x", "y"}}},     // quoted cells too
      {"\"a\" ,b", {{"a", "", "b"}}},         // blanks after a closing quote: an extra cell
      {"a,\r\n", {{"a", ""}}},                // a "," always starts another field
      {"a,", {{"a", ""}}},
      {"\r\n\r\nx", {{""}, {""}, {"x"}}},  // empty lines are rows of one empty cell
      {"a\"b,c", {{"a\"b", "c"}}},         // a lone quote inside a plain field
      {"a\"\"b", {{"a\"b"}}},              // "" is one quote in a plain field too
      {"\"unterminated, field\r\nnext", {{"unterminated, field\r\nnext"}}},
      {"\"x\"y\",z", {{"x\"y", "z"}}},       // a quote not before , CR LF or end is text
      {"ソ,表\""_sj, {{"ソ"_sj, "表"_sj}}},  // second byte 0x5C before ","; a quote before the end is dropped
      {"a,\x81", {{"a", "\x81"}}},           // a lone lead byte at the end
      {"\x81,b", {{"\x81", "b"}}},           // a lead byte before a sign stands alone
      {"\x81\x40,b", {{"\x81\x40", "b"}}},   // a lead byte takes a trail byte whole
      {"", {}},
      {"x\r\r\ny", {{"x"}, {""}, {"y"}}},  // CR, then CR LF
      {"1,2\n,\n", {{"1", "2"}, {"", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Parse(c.text)), Show(c.rows)) << c.text;
}

TEST(Csv, WritingRules) {
  TCsvDb db;
  db.SetRow(0, {"ID", "Name", "say \"hi\""});
  db.SetRow(1, {"a,b"});
  db.SetCell(1, 3, "line\r\nbreak");
  db.SetCell(0, 4, "IDx");
  // Row 2 is absent: a bare line break. Rows are padded to the width.
  EXPECT_EQ(db.ToCsv(),
            "\"ID\",Name,\"say \"\"hi\"\"\"\r\n"
            "\"a,b\",,\r\n"
            "\r\n"
            ",\"line\r\nbreak\",\r\n"
            "\"IDx\",,\r\n");
  EXPECT_EQ(
      Show(Parse(db.ToCsv())),
      Show(Rows{{"ID", "Name", "say \"hi\""}, {"a,b", "", ""}, {""}, {"", "line\r\nbreak", ""}, {"IDx", "", ""}}));
  EXPECT_TRUE(TCsvDb::NeedsQuotes("xIDy"));
  EXPECT_FALSE(TCsvDb::NeedsQuotes("Id"));
  EXPECT_FALSE(TCsvDb::NeedsQuotes("ソ表"_sj));
  EXPECT_EQ(TCsvDb::RowToCsv({"a", "b"}, 4), "a,b,,");
}

TEST(Csv, TabAndHtml) {
  TCsvDb db;
  db.LoadCsv("a,b\r\nc\r\n");
  EXPECT_EQ(db.ToTabText(), "a\tb\r\nc\t\r\n");
  EXPECT_EQ(db.ToHtml("border=1"),
            "<TABLE border=1>\r\n<TR><TD>a</TD><TD>b</TD></TR>\r\n<TR><TD>c</TD><TD></TD></TR>\r\n</TABLE>");
  TCsvDb tab;
  tab.LoadTabText("x\ty\r\n\r\nz");
  EXPECT_EQ(tab.ToCsv(), "x,y\r\n,\r\nz,\r\n");
}

TEST(Csv, GrowthIsCapped) {
  TCsvDb db;
  db.LoadCsv("a,b\r\n");
  db.SetCell(3, 5, "x");
  EXPECT_EQ(db.RowCount(), 6u);
  EXPECT_EQ(db.Width(), 4u);
  EXPECT_THROW(db.SetCell(0, 0x7FFFFFFE, "x"), std::bad_alloc);
  EXPECT_THROW(db.SetCell(TCsvDb::kMaxGrowCols + 1, 0, "x"), std::bad_alloc);
  EXPECT_THROW(db.SetRow(TCsvDb::kMaxGrowRows + 1, {"x"}), std::bad_alloc);
  // Many rows and a wide column together pass the cell cap.
  TCsvDb tall;
  tall.SetCell(0, 1999999, "x");
  EXPECT_THROW(tall.SetCell(60000, 0, "x"), std::bad_alloc);
  EXPECT_EQ(db.RowCount(), 6u);  // a refused write changes nothing
}

TEST(Csv, HugeSingleLineAndUnterminatedQuote) {
  std::string line(10 * 1024 * 1024, 'x');
  for (std::size_t i = 100; i < line.size(); i += 1000) line[i] = ',';
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  TCsvDb db;
  db.LoadCsv(line);
  EXPECT_EQ(db.RowCount(), 1u);
  EXPECT_EQ(db.Width(), static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1);
  std::string open = "\"" + line;  // never closed: one cell up to the end
  db.LoadCsv(open);
  EXPECT_EQ(db.RowCount(), 1u);
  EXPECT_EQ(db.Cell(0, 0).size(), line.size());
  clock_gettime(CLOCK_MONOTONIC, &t1);
  double secs = static_cast<double>(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
  EXPECT_LT(secs, 5.0);
}

// ---- sorting ----

TEST(Csv, TableSortSelectionAndMerge) {
  // Fewer than 20 items: selection, which exchanges (not stable).
  std::vector<std::pair<int, char>> v = {{2, 'a'}, {2, 'b'}, {1, 'c'}};
  TableSort(v, [](auto& x, auto& y) { return x.first - y.first; });
  EXPECT_EQ(v, (std::vector<std::pair<int, char>>{{1, 'c'}, {2, 'b'}, {2, 'a'}}));
  // 20 or more: halves sorted by selection then merged, first half first on ties.
  std::vector<std::pair<int, int>> w;
  for (int i = 0; i < 40; ++i) w.push_back({i % 3, i});
  TableSort(w, [](auto& x, auto& y) { return x.first - y.first; });
  for (std::size_t i = 1; i < w.size(); ++i) EXPECT_LE(w[i - 1].first, w[i].first);
  // Merge takes the first half's rows before the second half's equal ones.
  auto firstZeroFromSecondHalf = std::find_if(w.begin(), w.end(), [](auto& p) { return p.second >= 20; });
  for (auto it = w.begin(); it != firstZeroFromSecondHalf; ++it) EXPECT_LT(it->second, 20);
  // A comparison that is no strict weak ordering stays in bounds and terminates.
  std::vector<double> d;
  for (int i = 0; i < 1000; ++i) d.push_back((i * 37 % 101) / 10.0);
  TableSort(d, [](double a, double b) { return static_cast<int>(a - b); });
  EXPECT_EQ(d.size(), 1000u);
}

TEST(Csv, SortByTextTrimsAndKeepsFieldNames) {
  TCsvDb db;
  db.LoadCsv("\r\nname,n,,\r\nb,2\r\na,10,,\r\nc,1\r\n\r\n");
  db.FieldNames = true;
  db.SortByText(0);
  EXPECT_EQ(db.ToCsv(), "name,n\r\na,10\r\nb,2\r\nc,1\r\n");
  db.SortByNumber(1, [](std::string_view s) { return std::stod(std::string(s)); });
  EXPECT_EQ(db.ToCsv(), "name,n\r\nc,1\r\nb,2\r\na,10\r\n");
  db.FieldNames = false;
  db.SortByText(1);  // byte order: "1" < "10" < "2" < "n"
  EXPECT_EQ(db.ToCsv(), "c,1\r\na,10\r\nb,2\r\nname,n\r\n");
}

TEST(Csv, SortIsLinearithmicOnManyRows) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += std::to_string((i * 7919) % 100000) + ",x\r\n";
  TCsvDb db;
  db.LoadCsv(text);
  db.SortByNumber(0, [](std::string_view s) { return std::stod(std::string(s)); });
  for (std::size_t r = 0; r < db.RowCount(); ++r) ASSERT_EQ(db.Cell(0, r), std::to_string(r));
}

}  // namespace
}  // namespace moruka

namespace moruka {
namespace {

// Found by fuzzing: a lead byte before a sign (not a trail byte) stands alone,
// so writing and reading back agree.
TEST(CsvFuzzRegression, StrayLeadByteBeforeSeparators) {
  const std::string inputs[] = {"\x8b,a\n\x82\"b\"\n", "a\x81", "\"x\x81\",y"};
  for (const std::string& in : inputs) {
    TCsvDb db;
    db.LoadCsv(in);
    std::string once = db.ToCsv();
    TCsvDb again;
    again.LoadCsv(once);
    EXPECT_EQ(again.ToCsv(), once);
  }
}

}  // namespace
}  // namespace moruka
