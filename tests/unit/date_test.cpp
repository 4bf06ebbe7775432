// Date arithmetic against Python's datetime, and the date texts we accept.
//
// date_fixtures/date_cases.tsv was made by date_fixtures/make_dates.py with
// Python's datetime and calendar modules (see the script for each kind of
// line): month ends, the leap years 1900, 2000 and 2024, the first and last
// days of the eras, days before 1899-12-30, the ends of the calendar, day
// and second differences with halves and the 32-bit limit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "words/numbers/date_calc.h"

namespace moruka {
namespace {

std::string FixturePath() {
  // The fixture is found next to this source file through __FILE__, so the working directory does
  // not matter.
  std::string f = __FILE__;
  return f.substr(0, f.rfind('/')) + "/date_fixtures/date_cases.tsv";
}

// Scanning up to i == size closes the last field, so "a\t" gives "a" and an empty field, and a
// line without tabs is one field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == '\t') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

TDateTime Parsed(const std::string& s) {
  TDateTime t;
  // A parse failure is reported here, yet t is still returned, so the caller's checks go on with
  // it.
  EXPECT_TRUE(ParseDateTime(s, t)) << s;
  return t;
}

TEST(Date, AgreesWithPythonDatetime) {
  std::ifstream in(FixturePath(), std::ios::binary);
  ASSERT_TRUE(in) << FixturePath();
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 4u) << line;
    const std::string &kind = f[0], &a = f[1], &b = f[2], &want = f[3];
    ++cases;
    if (kind == "add") {
      TDateTime t = Parsed(a);
      ASSERT_EQ(AddDateOffset(t, b), OffsetResult::Ok) << line;
      EXPECT_EQ(FormatDate(t), want) << line;
    } else if (kind == "time") {
      TDateTime t = Parsed(a);
      ASSERT_EQ(AddTimeOffset(t, b), OffsetResult::Ok) << line;
      EXPECT_EQ(FormatTime(t), want) << line;
    } else if (kind == "days") {
      // Integer division truncates toward zero: 1.5 days gives 1 and -1.5 days gives -1, compared
      // as text.
      EXPECT_EQ(std::to_string(DiffMs(Parsed(a), Parsed(b)) / kMsPerDay), want) << line;
    } else if (kind == "secs") {
      // RoundedSeconds rounds halves to even; a result outside 32 bits must match the fixture's
      // RANGE.
      int64_t s = RoundedSeconds(DiffMs(Parsed(a), Parsed(b)));
      bool fits = s >= INT32_MIN && s <= INT32_MAX;
      EXPECT_EQ(fits ? std::to_string(s) : std::string("RANGE"), want) << line;
    } else if (kind == "week") {
      EXPECT_EQ(std::to_string(WeekdayNumber(Parsed(a))), want) << line;
    } else if (kind == "era") {
      EXPECT_EQ(ToWareki(Parsed(a)), want) << line;
    } else {
      ADD_FAILURE() << "unknown kind: " << line;
    }
  }
  // Guards against an empty or cut-short fixture, which would otherwise pass with few or no
  // checks.
  EXPECT_GT(cases, 100);
}

TEST(Date, AcceptedTexts) {
  struct Case {
    const char* text;
    const char* date;
    const char* time;
  } cases[] = {
      {"2003/11/18", "2003/11/18", "00:00:00"},
      {"2003/1/5", "2003/01/05", "00:00:00"},
      {"2003-01-05", "2003/01/05", "00:00:00"},
      {" 2003/11/18 9:05:07 ", "2003/11/18", "09:05:07"},
      {"2003/11/18 23:59", "2003/11/18", "23:59:00"},
      {"12:34:56", "1899/12/30", "12:34:56"},
      {"1:2:3", "1899/12/30", "01:02:03"},
      {"2003年11月18日"_sj, "2003/11/18", "00:00:00"},
      {"２００３／１１／１８"_sj, "2003/11/18", "00:00:00"},
      {"03/11/18", "2003/11/18", "00:00:00"},
      {"99/1/1", "1999/01/01", "00:00:00"},
      {"2000/02/29", "2000/02/29", "00:00:00"},
      {"12:00:00.999", "1899/12/30", "12:00:00"},
  };
  // A time alone lands on day zero, 1899/12/30; two-digit years 03 and 99 become 2003 and 1999;
  // fractions of a second are dropped, so .999 stays 12:00:00.
  for (const Case& c : cases) {
    TDateTime t;
    ASSERT_TRUE(ParseDateTime(c.text, t)) << c.text;
    EXPECT_EQ(FormatDate(t), c.date) << c.text;
    EXPECT_EQ(FormatTime(t), c.time) << c.text;
  }
}

TEST(Date, RejectedTexts) {
  const char* bad[] = {
      "2023/2/30",        "1900/02/29",  "2023/13/01", "2023/0/1",   "2023/1/0",    "24:00:00", "12:60:00",
      "12:00:60",         "abc",         "",           "   ",        "2003/11/18x", "2003/11",  "2003//18",
      "2003/11/18 25:00", "10000/01/01", "0/1/1 1",    "2003/11-18", "12:",         ":30",      "2003/11/18 12:00 x"};
  // Out-of-range fields, 1900/02/29 in a non-leap century, trailing text, mixed separators and
  // incomplete texts must all be refused.
  for (const char* s : bad) {
    TDateTime t;
    EXPECT_FALSE(ParseDateTime(s, t)) << s;
  }
  TDateTime t;
  // A 10 MiB run of digits must fail rather than be taken as a number.
  EXPECT_FALSE(ParseDateTime(std::string(10 * 1024 * 1024, '1'), t));
  EXPECT_EQ(DateKey("not a date"), 0.0);
  // DateKey counts days from 1899/12/30, so one day and twelve hours is 1.5; unparsable text gives
  // 0.0.
  EXPECT_EQ(DateKey("1899/12/31 12:00:00"), 1.5);
}

TEST(Date, Offsets) {
  TDateTime t = Parsed("2003/11/18");
  EXPECT_EQ(AddDateOffset(t, "3"), OffsetResult::Ok);  // a bare number is years
  EXPECT_EQ(FormatDate(t), "2006/11/18");
  EXPECT_EQ(AddDateOffset(t, "+0/0/$10"), OffsetResult::Ok);  // integer texts: hexadecimal too
  // $10 is 16 days: 2006/11/18 plus 16 runs past November's 30 days to 2006/12/04.
  EXPECT_EQ(FormatDate(t), "2006/12/04");
  EXPECT_EQ(AddDateOffset(t, "0/x/1"), OffsetResult::Ok);  // not an integer: 0
  EXPECT_EQ(FormatDate(t), "2006/12/05");
  TDateTime before = t;
  // Day offsets of 65536 or more in size and the 23-digit number give Range; 8000 years reaches
  // 10006 and -2006 reaches year 0, both outside the calendar.
  EXPECT_EQ(AddDateOffset(t, "0/0/65536"), OffsetResult::Range);
  EXPECT_EQ(AddDateOffset(t, "99999999999999999999999"), OffsetResult::Range);
  EXPECT_EQ(AddDateOffset(t, "-0/0/70000"), OffsetResult::Range);
  EXPECT_EQ(AddDateOffset(t, "8000"), OffsetResult::OutOfCalendar);
  EXPECT_EQ(AddDateOffset(t, "-2006/0/0"), OffsetResult::OutOfCalendar);
  EXPECT_EQ(FormatDate(t), FormatDate(before));  // a refused offset changes nothing
  TDateTime tm = Parsed("10:00:00");
  EXPECT_EQ(AddTimeOffset(tm, "0:65536:0"), OffsetResult::Range);
  EXPECT_EQ(AddTimeOffset(tm, "-12"), OffsetResult::Ok);
  // The bare -12 is hours: 10:00 minus 12 hours is 22:00 of the day before.
  EXPECT_EQ(FormatTime(tm), "22:00:00");
}

TEST(Date, CalendarHelpers) {
  EXPECT_EQ(DaysFromCivil(1899, 12, 30), 0);
  // Day zero is 1899/12/30, so 1900/01/01 is day 2 and 2000/01/01 is day 36526.
  EXPECT_EQ(DaysFromCivil(1900, 1, 1), 2);
  EXPECT_EQ(DaysFromCivil(2000, 1, 1), 36526);
  // Round-trips day numbers far before and after day zero in steps of 997.
  for (int64_t d = -700000; d <= 3000000; d += 997) {
    int y, m, dd;
    CivilFromDays(d, y, m, dd);
    ASSERT_EQ(DaysFromCivil(y, m, dd), d);
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  // Halves round to even: 1.5 s and 2.5 s both give 2, negatives mirror this, and -0.499 s gives
  // 0.
  EXPECT_EQ(RoundedSeconds(1500), 2);
  EXPECT_EQ(RoundedSeconds(2500), 2);
  EXPECT_EQ(RoundedSeconds(-2500), -2);
  EXPECT_EQ(RoundedSeconds(-1500), -2);
  EXPECT_EQ(RoundedSeconds(-499), 0);
}

}  // namespace
}  // namespace moruka
