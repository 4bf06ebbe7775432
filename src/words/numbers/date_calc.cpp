// Calendar arithmetic, date texts and the era calendar.
#include "words/numbers/date_calc.h"

#include <time.h>

#include <cstdio>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "words/numbers/number_text.h"

namespace moruka {

namespace {

// Day number of 1970-01-01 counted from 1899-12-30.
constexpr int64_t kUnixEpochDay = 25569;
// kFirstDay and kLastDay are the bounds DayInRange checks.
constexpr int64_t kFirstDay = -693593;  // 0001-01-01
constexpr int64_t kLastDay = 2958465;   // 9999-12-31

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..maxDigits decimal digits at s[i].
bool ReadDigits(std::string_view s, std::size_t& i, int maxDigits, int& value, int& count) {
  // Stops at the first non-digit and leaves i after the digits. A run longer than maxDigits fails
  // even if its value is small, so "02024" as a year (four digits allowed) is rejected.
  value = 0;
  count = 0;
  while (i < s.size() && IsDigit(s[i])) {
    if (++count > maxDigits) return false;
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  return count > 0;
}

int CurrentYear() {
  int y, m, d;
  CivilFromDays(NowLocal().days, y, m, d);
  return y;
}

bool ParseDate(std::string_view s, TDateTime& out) {
  std::size_t i = 0;
  int parts[3];
  int digits[3];
  int n = 0;
  char sep = 0;
  for (;;) {
    // A fourth part is never allowed.
    if (n == 3) return false;
    // The first part may have up to four digits, the later ones at most two.
    if (!ReadDigits(s, i, n == 0 ? 4 : 2, parts[n], digits[n])) return false;
    ++n;
    if (i == s.size()) break;
    char c = s[i];
    if (c != '/' && c != '-' && c != '.') return false;
    // Every separator must match the first one, so "2003/12-25" is not a date.
    if (sep && c != sep) return false;
    sep = c;
    ++i;
    // A trailing separator ("2003/12/") fails.
    if (i == s.size()) return false;
  }
  int y, m, d;
  if (n == 3) {
    y = parts[0];
    m = parts[1];
    d = parts[2];
    // Only the digit count decides: "49" gives 2049, "50" gives 1950, "7" gives 2007, while "0049"
    // stays year 49.
    if (digits[0] <= 2) y += y < 50 ? 2000 : 1900;
  } else if (n == 2) {
    // Two parts are month/day only when the first has at most two digits, so "2003/12" is rejected
    // rather than read as a month.
    if (digits[0] > 2) return false;
    y = CurrentYear();
    m = parts[0];
    d = parts[1];
  } else {
    return false;
  }
  // DaysInMonth makes 2023/2/29 fail while 2024/2/29 passes.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  out.days = DaysFromCivil(y, m, d);
  out.ms = 0;
  return true;
}

bool ParseTime(std::string_view s, int64_t& ms) {
  std::size_t i = 0;
  int h, mi, sec = 0, msec = 0, cnt;
  // The hour and minute parts are required. Seconds and milliseconds default to 0.
  if (!ReadDigits(s, i, 2, h, cnt)) return false;
  if (i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!ReadDigits(s, i, 2, mi, cnt)) return false;
  if (i < s.size()) {
    if (s[i] != ':') return false;
    ++i;
    if (!ReadDigits(s, i, 2, sec, cnt)) return false;
    if (i < s.size()) {
      if (s[i] != '.') return false;
      ++i;
      if (!ReadDigits(s, i, 3, msec, cnt)) return false;
      // Pads the fraction to milliseconds: ".5" gives 500, ".05" gives 50, ".123" stays 123.
      for (; cnt < 3; ++cnt) msec *= 10;
      if (i != s.size()) return false;
    }
  }
  // No lower bounds are needed because only digits are accepted.
  if (h > 23 || mi > 59 || sec > 59) return false;
  ms = ((static_cast<int64_t>(h) * 60 + mi) * 60 + sec) * 1000 + msec;
  return true;
}

// "2003年12月25日" -> "2003/12/25" (the last 日 dropped).
std::string KanjiDateToSlashes(std::string_view s) {
  static const std::string kYear = "年"_sj, kMonth = "月"_sj, kDay = "日"_sj;
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    std::string_view ch = s.substr(i, len);
    // Each 年 or 月 becomes '/', every 日 is removed and other characters are copied whole. Comparing
    // whole characters keeps a two-byte character from matching at its second byte.
    if (ch == kYear || ch == kMonth)
      out += '/';
    else if (ch == kDay) {
    } else {
      out.append(ch);
    }
    i += len;
  }
  return out;
}

// Splits at the year/month/day separator: the part before the first sep and the rest.
void SplitAt(std::string_view s, char sep, std::string_view& head, std::string_view& rest) {
  std::size_t k = s.find(sep);
  if (k == std::string_view::npos) {
    head = s;
    rest = std::string_view();
  } else {
    head = s.substr(0, k);
    rest = s.substr(k + 1);
  }
}

// Reads the three parts of an offset; false when one exceeds 65535.
bool ReadOffset(std::string_view offset, char sep, int64_t parts[3]) {
  // Blanks and one sign are stripped first. The sign then applies to all three parts, so "-1/2/3"
  // gives -1, -2 and -3.
  std::string_view t = offset;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= 0x20) t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= 0x20) t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  std::string_view a, rest, b, c;
  SplitAt(t, sep, a, rest);
  // The text splits at the first two separators. A missing part is empty and counts as 0, so "5"
  // is 5 years and "/3" is 3 months.
  SplitAt(rest, sep, b, c);
  std::string_view texts[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    int64_t v;
    if (!ReadIntegerText(texts[k], v)) {
      // Digits too many for 64 bits are still a number above the limit.
      std::string_view d = texts[k];
      while (!d.empty() && static_cast<unsigned char>(d.front()) <= 0x20) d.remove_prefix(1);
      while (!d.empty() && static_cast<unsigned char>(d.back()) <= 0x20) d.remove_suffix(1);
      if (!d.empty() && (d[0] == '-' || d[0] == '+')) d.remove_prefix(1);
      bool allDigits = !d.empty();
      for (char ch : d) allDigits = allDigits && IsDigit(ch);
      // A run of digits too long for ReadIntegerText gives Range instead of being taken as 0.
      if (allDigits) return false;
      // Any other text that is not an integer, including an empty part, counts as 0.
      v = 0;
    }
    if (v > 65535 || v < -65535) return false;
    parts[k] = neg ? -v : v;
  }
  return true;
}

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  // 1900 is not a leap year (divisible by 100 but not by 400), so February gives 28; 2000 gives
  // 29.
  return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so February with its leap day comes last in each year. An era is
  // 400 years, exactly 146097 days.
  int64_t yy = y - (m <= 2 ? 1 : 0);
  // Floor division keeps negative years in the right era.
  int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
  int64_t yoe = yy - era * 400;
  // The month index runs from March = 0 to February = 11, and (153*idx+2)/5 is the number of days
  // before that month: April gives (153+2)/5 = 31.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Trace for 1970-01-01: yy = 1969, era = 4, yoe = 369, doy = 306, doe = 135080. Then 584388 +
  // 135080 - 719468 + 25569 = 25569.
  return era * 146097 + doe - 719468 + kUnixEpochDay;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
  // This inverts DaysFromCivil step by step: the same March-based year and the same 400-year eras.
  int64_t z = days - kUnixEpochDay + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The corrections for every 4th, 100th and 400th year recover the year within the era from the
  // day within the era.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // The March-based index turns back into months 1..12. January and February belong to the next
  // calendar year, as the next line adds.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

bool DayInRange(int64_t days) { return days >= kFirstDay && days <= kLastDay; }

bool ParseDateTime(std::string_view text, TDateTime& out) {
  // Over-long input is refused before any conversion.
  if (text.size() > 64) return false;
  std::string t = Trim(ToHalfWidthText(text));
  if (t.empty()) return false;
  std::size_t gap = 0;
  while (gap < t.size() && static_cast<unsigned char>(t[gap]) > 0x20) gap += CharLen(t, gap);
  std::string first = t.substr(0, gap);
  std::string second = Trim(std::string_view(t).substr(gap));
  TDateTime r;
  // A single token containing ':' is a time alone. r.days stays 0, so the moment lies on
  // 1899/12/30.
  if (second.empty() && first.find(':') != std::string::npos) {
    if (!ParseTime(first, r.ms)) return false;
  } else {
    if (!ParseDate(KanjiDateToSlashes(first), r)) return false;
    // A date may be followed by a time; text after the time fails in ParseTime.
    if (!second.empty() && !ParseTime(second, r.ms)) return false;
  }
  out = r;
  return true;
}

double DateValue(const TDateTime& t) {
  // Noon on day 1 gives 1.5.
  return static_cast<double>(t.days) + static_cast<double>(t.ms) / static_cast<double>(kMsPerDay);
}

double DateKey(std::string_view text) {
  TDateTime t;
  // "1899/12/30" also gives 0, so it sorts together with the texts that are not dates.
  return ParseDateTime(text, t) ? DateValue(t) : 0.0;
}

std::string FormatDate(const TDateTime& t) {
  int y, m, d;
  CivilFromDays(t.days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
  return buf;
}

std::string FormatTime(const TDateTime& t) {
  // Milliseconds are truncated, not rounded.
  int64_t s = t.ms / 1000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return buf;
}

int WeekdayNumber(const TDateTime& t) {
  // Day 0 was a Saturday.
  int64_t r = (t.days + 6) % 7;
  // C++ % keeps the sign of the dividend. Day -7 gives r = -1, corrected to 6, so 7, Saturday.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

bool IncMonth(TDateTime& t, int64_t months) {
  int y, m, d;
  CivilFromDays(t.days, y, m, d);
  int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
  // Floor division: total -1 gives ny = -1 and nm = 12, which the range check then rejects.
  int64_t ny = total >= 0 ? total / 12 : -((-total + 11) / 12);
  int64_t nm = total - ny * 12 + 1;
  if (ny < 1 || ny > 9999) return false;
  int dim = DaysInMonth(static_cast<int>(ny), static_cast<int>(nm));
  // The day is clamped to the month's length: 2024/01/31 plus one month gives total 24289, so
  // 2024/02, and day 31 becomes 29.
  if (d > dim) d = dim;
  t.days = DaysFromCivil(static_cast<int>(ny), static_cast<int>(nm), d);
  return true;
}

OffsetResult AddDateOffset(TDateTime& t, std::string_view offset) {
  int64_t p[3];
  if (!ReadOffset(offset, '/', p)) return OffsetResult::Range;
  TDateTime r = t;
  // Years move as months before the month part, and each step clamps separately. 2024/02/29 plus
  // "1/0/0" gives 2025/02/28.
  if (!IncMonth(r, p[0] * 12)) return OffsetResult::OutOfCalendar;
  if (!IncMonth(r, p[1])) return OffsetResult::OutOfCalendar;
  // Days are added last, as plain day numbers, so they cross month and year ends freely.
  r.days += p[2];
  if (!DayInRange(r.days)) return OffsetResult::OutOfCalendar;
  t = r;
  return OffsetResult::Ok;
}

OffsetResult AddTimeOffset(TDateTime& t, std::string_view offset) {
  int64_t p[3];
  if (!ReadOffset(offset, ':', p)) return OffsetResult::Range;
  int64_t total = t.ms + (p[0] * 3600 + p[1] * 60 + p[2]) * 1000;
  // Floor division keeps ms in 0..86399999. Take 01:00 (3600000) with "-2:0:0": total is -3600000,
  // dayShift is -1 and ms becomes 82800000, so 23:00 of the day before.
  int64_t dayShift = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
  t.days += dayShift;
  t.ms = total - dayShift * kMsPerDay;
  return OffsetResult::Ok;
}

int64_t RoundedSeconds(int64_t ms) {
  int64_t q = ms / 1000, r = ms % 1000;
  // Ties go to the even neighbour: 1500 ms gives 2 s, 2500 ms gives 2 s. For -1500 ms, q = -1,
  // which is odd, so the result is -2.
  if (r > 500 || (r == 500 && (q & 1)))
    ++q;
  else if (r < -500 || (r == -500 && (q & 1)))
    --q;
  return q;
}

std::string ToWareki(const TDateTime& t) {
  int y, m, d;
  CivilFromDays(t.days, y, m, d);
  struct Era {
    int from;
    const char* name;
  };
  // Eras are listed from newest to oldest, and the first one with year >= from wins. Only the year
  // counts: 1989/01/01 gives 平成元年1月1日, and 2024/05/03 gives 令和6年5月3日.
  static const Era kEras[] = {
      {2019, "令和"_sj}, {1989, "平成"_sj}, {1926, "昭和"_sj}, {1912, "大正"_sj}, {1868, "明治"_sj}};
  for (const Era& e : kEras) {
    if (y < e.from) continue;
    int ey = y - e.from + 1;
    std::string out = e.name;
    if (ey == 1) {
      out += "元年"_sj;
    } else {
      out += IntText(ey);
      out += "年"_sj;
    }
    out += IntText(m) + "月"_sj + IntText(d) + "日"_sj;
    return out;
  }
  return std::string();
}

TDateTime NowLocal() {
  timespec ts{};
  // Date and time of day come from one clock reading, so they cannot disagree across midnight.
  // localtime_r applies the process's local time zone.
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm lt{};
  localtime_r(&secs, &lt);
  TDateTime r;
  r.days = DaysFromCivil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  r.ms = ((static_cast<int64_t>(lt.tm_hour) * 60 + lt.tm_min) * 60 + lt.tm_sec) * 1000 + ts.tv_nsec / 1000000;
  return r;
}

}  // namespace moruka
