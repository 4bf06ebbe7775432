// Benchmarks of the CSV table engine on a generated table of 100,000 rows:
// parsing, writing, sorting, searching, pick-up and condition extraction,
// each alone and as the table words run them (load, work, write back).
// bench/csv_python.py times Python's csv module on the same data; both
// print the size and CRC-32 of the CSV text so the data can be compared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/interp.h"
#include "words/numbers/number_text.h"
#include "words/tables/table_condition.h"

namespace moruka {
namespace {

// Number of data rows; MakeTable puts a header row before them, so RowCount() is kRows + 1 and
// every scan below starts at row 1 to skip the header.
constexpr int kRows = 100000;

// The table of csv_python.py, made by the same congruence.
struct Generator {
  // Changing this seed, or the order of the Next() calls in MakeTable, changes the table and the
  // printed CRC, so the comparison with csv_python.py no longer holds.
  uint32_t x = 20240601;
  uint32_t Next() {
    // Unsigned arithmetic wraps modulo 2^32, and the mask then keeps the low 31 bits.
    x = (x * 1103515245u + 12345u) & 0x7fffffffu;
    return x;
  }
};

// Zero-pads to two digits, as in 7 → "07", for the fractional part of scores and for months and
// days.
std::string Two(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v);
  return b;
}

// Each row takes nine Next() values in a fixed order: surname, name number, city, score, year,
// month, day, note kind and flag.
TCsvDb MakeTable() {
  static const char* kSurnames[] = {"山田"_sj, "田中"_sj, "佐藤"_sj, "鈴木"_sj,
                                    "高橋"_sj, "中山"_sj, "小林"_sj, "Smith"};
  static const char* kCities[] = {"東京"_sj,   "大阪"_sj, "京都"_sj, "札幌"_sj,      "福岡"_sj,
                                  "名古屋"_sj, "神戸"_sj, "横浜"_sj, "New York, NY", "表参道"_sj};
  Generator g;
  TCsvDb db;
  db.Rows().push_back({"id", "name", "city", "score", "date", "note", "flag"});
  for (int i = 0; i < kRows; ++i) {
    TCsvDb::Row r;
    r.push_back(std::to_string(i + 1));
    std::string name = kSurnames[g.Next() % 8];
    name += std::to_string(g.Next() % 1000);
    r.push_back(name);
    r.push_back(kCities[g.Next() % 10]);
    unsigned score = g.Next() % 100000;
    // Score 12345 becomes "123.45"; the range is "0.00" to "999.99".
    r.push_back(std::to_string(score / 100) + "." + Two(score % 100));
    // The declarators are initialised left to right, so the year, month and day draws keep their
    // order. Years run 1990–2024, and days stop at 28 so every date is valid.
    unsigned y = 1990 + g.Next() % 35, m = 1 + g.Next() % 12, d = 1 + g.Next() % 28;
    r.push_back(std::to_string(y) + "/" + Two(m) + "/" + Two(d));
    unsigned k = g.Next() % 10;
    // Half of the notes are empty. The rest include a quote, a CRLF and commas, so the writer must
    // quote them and the parser must read them back.
    r.push_back(k < 5 ? "" : k < 7 ? "plain note" : k == 7 ? "said \"hi\"" : k == 8 ? "two\r\nlines" : "a,b,c");
    r.push_back(std::to_string(g.Next() % 2));
    db.Rows().push_back(std::move(r));
  }
  return db;
}

// Table-driven CRC-32. It rebuilds its table on every call, which is fine because it is only
// called once, from Text().
uint32_t Crc32(const std::string& s) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : s) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The text is built and reported once, on the first call; later calls return the same string.
const std::string& Text() {
  static const std::string text = [] {
    std::string t = MakeTable().ToCsv();
    std::fprintf(stderr, "data: %d rows, %zu bytes, crc32 %08x\n", kRows, t.size(), Crc32(t));
    return t;
  }();
  return text;
}

// Parsed once and shared by the benchmarks that only read it; the sort benchmarks work on a copy.
const TCsvDb& Loaded() {
  static const TCsvDb db = [] {
    TCsvDb d;
    d.LoadCsv(Text());
    return d;
  }();
  return db;
}

// Turns a cell's text into the double that SortByNumber orders by.
double NumberKey(std::string_view s) { return NumberToDouble(TextToNumber(s)); }

// ---- the engine alone ----

void BM_Parse(benchmark::State& st) {
  // A fresh table each iteration, so its construction and destruction are timed along with the
  // parse.
  for (auto _ : st) {
    TCsvDb db;
    db.LoadCsv(Text());
    benchmark::DoNotOptimize(db.RowCount());
  }
}

void BM_CountRows(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(TCsvDb::CountCsvRows(Text()));
}

void BM_Write(benchmark::State& st) {
  const TCsvDb& db = Loaded();
  for (auto _ : st) benchmark::DoNotOptimize(db.ToCsv().size());
}

void BM_SortText(benchmark::State& st) {
  TCsvDb db;
  for (auto _ : st) {
    st.PauseTiming();
    db = Loaded();  // the copy, and freeing the last one, are not timed
    db.FieldNames = true;
    st.ResumeTiming();
    // Column 1 is name; the header row puts id at column 0.
    db.SortByText(1);
    benchmark::DoNotOptimize(db.RowCount());
  }
}

void BM_SortNumber(benchmark::State& st) {
  TCsvDb db;
  for (auto _ : st) {
    st.PauseTiming();
    db = Loaded();  // the copy, and freeing the last one, are not timed
    db.FieldNames = true;
    st.ResumeTiming();
    // Column 3 is score.
    db.SortByNumber(3, NumberKey);
    benchmark::DoNotOptimize(db.RowCount());
  }
}

void BM_SearchExact(benchmark::State& st) {
  const TCsvDb& db = Loaded();
  for (auto _ : st) {
    std::size_t hits = 0;
    for (std::size_t r = 1; r < db.RowCount(); ++r)
      if (db.Cell(2, r) == "京都"_sj) ++hits;
    benchmark::DoNotOptimize(hits);
  }
}

void BM_PickUp(benchmark::State& st) {
  const TCsvDb& db = Loaded();
  for (auto _ : st) {
    TCsvDb out;
    for (std::size_t r = 1; r < db.RowCount(); ++r)
      if (FindChar(db.Cell(1, r), "山"_sj) != std::string_view::npos) out.Rows().push_back(db.RowAt(r));
    benchmark::DoNotOptimize(out.ToCsv().size());
  }
}

void BM_Condition(benchmark::State& st) {
  const TCsvDb& db = Loaded();
  for (auto _ : st) {
    // The condition is built inside the loop, so parsing it is timed; the header row supplies the
    // field names score and city.
    TCondition c("score >= 500 AND city = \"東京\""_sj, db.RowAt(0));
    std::size_t kept = 0;
    for (std::size_t r = 1; r < db.RowCount(); ++r)
      if (c.Evaluate(db.RowAt(r))) ++kept;
    benchmark::DoNotOptimize(kept);
  }
}

// ---- as the words run: load the text, work, write the text back ----

void BM_Word_TableSort(benchmark::State& st) {
  for (auto _ : st) {
    TCsvDb db;
    db.LoadCsv(Text());
    db.FieldNames = true;
    db.SortByText(1);
    benchmark::DoNotOptimize(db.ToCsv().size());
  }
}

void BM_Word_TableNumberSort(benchmark::State& st) {
  for (auto _ : st) {
    TCsvDb db;
    db.LoadCsv(Text());
    db.FieldNames = true;
    db.SortByNumber(3, NumberKey);
    benchmark::DoNotOptimize(db.ToCsv().size());
  }
}

void BM_Word_TableSearch(benchmark::State& st) {
  for (auto _ : st) {
    TCsvDb db;
    db.LoadCsv(Text());
    std::size_t hits = 0;
    for (std::size_t r = 1; r < db.RowCount(); ++r)
      if (db.Cell(2, r) == "京都"_sj) ++hits;
    benchmark::DoNotOptimize(hits);
  }
}

void BM_Word_PickUp(benchmark::State& st) {
  for (auto _ : st) {
    TCsvDb db;
    db.LoadCsv(Text());
    TCsvDb out;
    // The header row is copied first, so the written text keeps its field names.
    out.Rows().push_back(db.Rows()[0]);
    for (std::size_t r = 1; r < db.RowCount(); ++r)
      if (FindChar(db.Cell(1, r), "山"_sj) != std::string_view::npos) out.Rows().push_back(std::move(db.Rows()[r]));
    benchmark::DoNotOptimize(out.ToCsv().size());
  }
}

void BM_Word_Condition(benchmark::State& st) {
  for (auto _ : st) {
    TCsvDb db;
    db.LoadCsv(Text());
    TCondition c("score >= 500 AND city = \"東京\""_sj, db.RowAt(0));
    TCsvDb out;
    out.Rows().push_back(db.Rows()[0]);
    for (std::size_t r = 1; r < db.RowCount(); ++r)
      if (c.Evaluate(db.RowAt(r))) out.Rows().push_back(std::move(db.Rows()[r]));
    benchmark::DoNotOptimize(out.ToCsv().size());
  }
}

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Condition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Word_TableSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Word_TableNumberSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Word_TableSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Word_PickUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Word_Condition)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moruka

int main(int argc, char** argv) {
  // Builds the text before any benchmark runs. Otherwise BM_Parse's first timed iteration would
  // include generating the table, computing the CRC and printing the data line.
  moruka::Text();
  benchmark::Initialize(&argc, argv);
  // Any argument that Google Benchmark does not recognise ends the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
