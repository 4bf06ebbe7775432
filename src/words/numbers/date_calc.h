// Dates and times of the date words.
//
// A moment is a day number counted from 1899-12-30 (day 0; earlier days are
// negative) plus the milliseconds since that day's midnight, always in
// 0..86399999. Its value as one number is days + ms / 86400000, so time runs
// linearly also before 1899 and differences are plain subtractions. The
// calendar is the proleptic Gregorian one, years 1 to 9999.
//
// Texts read as dates: "yyyy/m/d", "yyyy-m-d", "yyyy.m.d", "yyyy年m月d日",
// "m/d" (this year), each optionally followed by blanks and a time; a time
// alone ("h:n", "h:n:s", "h:n:s.zzz") is a time on day 0. Years of one or
// two digits are read as 1950-2049. Full-width digits and signs are read as
// their ASCII forms. A day that the month does not have (2023/2/30) is not
// a date.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace moruka {

constexpr int64_t kMsPerDay = 86400000;

struct TDateTime {
  int64_t days = 0;
  int64_t ms = 0;
};

bool IsLeapYear(int y);
int DaysInMonth(int y, int m);
// Day number of a calendar date (1899-12-30 is 0) and back.
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);
// True when the day lies in the years 1 to 9999.
bool DayInRange(int64_t days);

bool ParseDateTime(std::string_view text, TDateTime& out);
// The moment as days and fraction of a day.
double DateValue(const TDateTime& t);
// Date texts that are not dates count as 0 (the table date sort's key).
double DateKey(std::string_view text);

std::string FormatDate(const TDateTime& t);  // yyyy/mm/dd
std::string FormatTime(const TDateTime& t);  // hh:nn:ss
// 1 for Sunday to 7 for Saturday.
int WeekdayNumber(const TDateTime& t);

// Moves by whole months, keeping the day of the month clamped to the last
// day of the resulting month. False when the result leaves the calendar.
bool IncMonth(TDateTime& t, int64_t months);

enum class OffsetResult { Ok, Range, OutOfCalendar };
// 日付加算's offset: [+|-]years/months/days; a bare number is years.
OffsetResult AddDateOffset(TDateTime& t, std::string_view offset);
// 時間加算's offset: [+|-]hours:minutes:seconds; the date is kept linear,
// so the time of day wraps around midnight either way.
OffsetResult AddTimeOffset(TDateTime& t, std::string_view offset);

// a - b in milliseconds.
inline int64_t DiffMs(const TDateTime& a, const TDateTime& b) { return (a.days - b.days) * kMsPerDay + (a.ms - b.ms); }

// Milliseconds as whole seconds, halves to the even neighbour.
int64_t RoundedSeconds(int64_t ms);

// The date in the Japanese era calendar, chosen by the calendar year:
// 明治 1868-1911, 大正 1912-1925, 昭和 1926-1988, 平成 1989-2018, 令和 2019-.
// "元年" for the first year; the empty text before 1868.
std::string ToWareki(const TDateTime& t);

// The current local date and time.
TDateTime NowLocal();

}  // namespace moruka
