#!/usr/bin/env python3
"""Makes date_cases.tsv for date_test.cpp from Python's datetime.

Each line: kind, TAB, first text, TAB, second text, TAB, expected result.
  add   date, offset "y/m/d"  -> date: the years moved as 12*y months, then
        the months (each move keeps the day, clamped to the month's last
        day), then the days
  time  moment, offset "h:m:s" -> time of day "hh:nn:ss"
  days  a, b -> (a - b) in days, truncated toward zero
  secs  a, b -> (a - b) in seconds, halves to the even neighbour
  week  date -> 1 (Sunday) .. 7 (Saturday)
  era   date -> the date in the era calendar (written in cp932)
The era table (by calendar year) is written out below, separately from the
C++ one. Run from this folder: python3 make_dates.py
"""
import calendar
import datetime as dt
from fractions import Fraction

ERAS = [(2019, "令和"), (1989, "平成"), (1926, "昭和"), (1912, "大正"), (1868, "明治")]


def inc_month(d, n):
    total = d.year * 12 + (d.month - 1) + n
    y, m = divmod(total, 12)
    m += 1
    day = min(d.day, calendar.monthrange(y, m)[1])
    return d.replace(year=y, month=m, day=day)


def parse(s):
    for fmt in ("%Y/%m/%d %H:%M:%S.%f", "%Y/%m/%d %H:%M:%S", "%Y/%m/%d", "%H:%M:%S.%f", "%H:%M:%S"):
        try:
            v = dt.datetime.strptime(s, fmt)
            if fmt.startswith("%H"):
                v = v.replace(year=1899, month=12, day=30)
            return v
        except ValueError:
            pass
    raise ValueError(s)


def add_case(date, off):
    sign = -1 if off.startswith("-") else 1
    y, m, d = (int(p) * sign for p in off.lstrip("+-").split("/"))
    v = parse(date)
    v = inc_month(v, 12 * y)
    v = inc_month(v, m)
    v = v + dt.timedelta(days=d)
    return f"{v.year:04d}/{v.month:02d}/{v.day:02d}"


def time_case(moment, off):
    sign = -1 if off.startswith("-") else 1
    h, m, s = (int(p) * sign for p in off.lstrip("+-").split(":"))
    v = parse(moment) + dt.timedelta(hours=h, minutes=m, seconds=s)
    return v.strftime("%H:%M:%S")


def days_case(a, b):
    us = (parse(a) - parse(b)) // dt.timedelta(microseconds=1)
    q = abs(us) // (86400 * 10**6)
    return str(q if us >= 0 else -q)


def secs_case(a, b):
    us = (parse(a) - parse(b)) // dt.timedelta(microseconds=1)
    s = round(Fraction(us, 10**6))
    return str(s) if -2**31 <= s < 2**31 else "RANGE"


def era_case(date):
    v = parse(date)
    for start, name in ERAS:
        if v.year >= start:
            n = v.year - start + 1
            return name + ("元年" if n == 1 else f"{n}年") + f"{v.month}月{v.day}日"
    return ""


ADD = [
    ("2003/01/31", "0/1/0"), ("2004/01/31", "0/1/0"), ("2003/03/31", "-0/1/0"),
    ("2004/02/29", "1/0/0"), ("2004/02/29", "-1/0/0"), ("2004/02/29", "4/0/0"),
    ("1900/02/28", "0/0/1"), ("1900/01/31", "0/1/0"), ("2000/01/31", "0/1/0"),
    ("2000/02/28", "0/0/1"), ("2024/02/28", "0/0/2"), ("2024/03/01", "-0/0/1"),
    ("2023/12/31", "0/0/1"), ("2024/12/31", "0/0/366"), ("1999/12/31", "0/0/1"),
    ("2003/11/18", "1/2/3"), ("2003/11/18", "-1/2/3"), ("2004/02/29", "1/1/0"),
    ("1868/01/01", "-0/0/1"), ("1912/07/30", "0/0/1"), ("1926/12/24", "0/0/2"),
    ("1989/01/07", "0/0/1"), ("2019/04/30", "0/0/1"), ("1899/12/30", "-0/0/1"),
    ("0001/01/01", "0/0/1"), ("9999/12/30", "0/0/1"), ("2003/05/31", "0/13/0"),
    ("2003/05/31", "-0/15/0"), ("2010/01/01", "0/0/65535"), ("1600/02/29", "0/0/365"),
]

TIME = [
    ("01:00:00", "-3:0:0"), ("23:59:59", "0:0:1"), ("12:00:00", "0:90:0"),
    ("2003/01/01 01:00:00", "-3:0:0"), ("00:00:00", "-0:0:1"), ("10:20:30", "1:2:3"),
    ("10:20:30", "-1:2:3"), ("06:00:00", "48:0:0"), ("06:00:00", "-30:0:0"),
    ("2024/02/29 23:30:00", "0:45:0"), ("00:00:00", "0:0:65535"),
]

DIFF = [
    ("2003/12/25", "2003/12/01"), ("2003/12/01 12:00:00", "2003/12/02"),
    ("2003/12/02", "2003/12/01 12:00:00"), ("2024/03/01", "2024/02/01"),
    ("2023/03/01", "2023/02/01"), ("1900/03/01", "1900/02/01"), ("2000/03/01", "2000/02/01"),
    ("2019/05/01", "1989/01/08"), ("1868/01/01", "1867/12/31"), ("1899/12/29 06:00:00", "1899/12/30"),
    ("1800/01/01", "1899/12/30"), ("0001/01/01", "9999/12/31"), ("2003/12/01 00:00:01", "2003/12/01"),
    ("12:00:00", "11:59:59"), ("2003/12/01 00:00:00", "2003/11/30 23:59:59"),
    ("2038/01/19 03:14:07", "1970/01/01"), ("2038/01/19 03:14:08", "1970/01/01"),
    ("1901/12/13 20:45:52", "1970/01/01"), ("1901/12/13 20:45:51", "1970/01/01"),
    ("2001/09/09 01:46:40", "1970/01/01"), ("2003/12/01 00:00:00.500", "2003/12/01"),
    ("00:00:01.500", "00:00:00"), ("00:00:02.500", "00:00:00"), ("00:00:00", "00:00:02.500"),
    ("00:00:00.499", "00:00:00"), ("00:00:00", "00:00:00.501"),
]

WEEK = ["1899/12/30", "1899/12/31", "1900/01/01", "2000/02/29", "2003/11/18", "2024/02/29",
        "1868/01/01", "0001/01/01", "9999/12/31", "2019/05/01", "1970/01/01"]

ERA = ["1867/12/31", "1868/01/01", "1911/12/31", "1912/01/01", "1912/07/30", "1925/12/31",
       "1926/01/01", "1926/12/25", "1988/12/31", "1989/01/01", "1989/01/05", "1989/01/08",
       "2003/11/18", "2018/12/31", "2019/01/01", "2019/05/01", "2020/01/01", "1800/06/15"]


def main():
    lines = []
    lines += ["add\t%s\t%s\t%s" % (d, o, add_case(d, o)) for d, o in ADD]
    lines += ["time\t%s\t%s\t%s" % (m, o, time_case(m, o)) for m, o in TIME]
    lines += ["days\t%s\t%s\t%s" % (a, b, days_case(a, b)) for a, b in DIFF]
    lines += ["secs\t%s\t%s\t%s" % (a, b, secs_case(a, b)) for a, b in DIFF]
    lines += ["week\t%s\t\t%d" % (d, parse(d).isoweekday() % 7 + 1) for d in WEEK]
    lines += ["era\t%s\t\t%s" % (d, era_case(d)) for d in ERA]
    with open("date_cases.tsv", "w", encoding="cp932", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
