#!/usr/bin/env python3
"""Times Python's csv module on the table of csv_bench.cpp (100,000 rows).

The rows are made by the same congruence as csv_bench.cpp and written with
csv.writer; the size and CRC-32 printed first must equal the C++ ones, which
shows both work on the same bytes. Every step is timed as the best of
several runs; the "word" steps include decoding the Shift-JIS bytes,
parsing, the work, writing and encoding, as the table words load and write
back their table text.
"""
import csv
import io
import time
import zlib
from operator import itemgetter

ROWS = 100000
SURNAMES = ["山田", "田中", "佐藤", "鈴木", "高橋", "中山", "小林", "Smith"]
CITIES = ["東京", "大阪", "京都", "札幌", "福岡", "名古屋", "神戸", "横浜", "New York, NY", "表参道"]


def make_rows():
    x = 20240601

    def nxt():
        nonlocal x
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        return x

    rows = [["id", "name", "city", "score", "date", "note", "flag"]]
    for i in range(ROWS):
        name = SURNAMES[nxt() % 8] + str(nxt() % 1000)
        city = CITIES[nxt() % 10]
        score = nxt() % 100000
        y, m, d = 1990 + nxt() % 35, 1 + nxt() % 12, 1 + nxt() % 28
        k = nxt() % 10
        note = "" if k < 5 else "plain note" if k < 7 else 'said "hi"' if k == 7 else "two\r\nlines" if k == 8 else "a,b,c"
        rows.append([str(i + 1), name, city, f"{score // 100}.{score % 100:02d}",
                     f"{y:04d}/{m:02d}/{d:02d}", note, str(nxt() % 2)])
    return rows


def write(rows):
    buf = io.StringIO(newline="")
    csv.writer(buf).writerows(rows)
    return buf.getvalue()


def best(fn, runs=5):
    """Best wall-clock and best CPU time of several runs, in milliseconds."""
    times = [_timed(fn) for _ in range(runs)]
    return min(t[0] for t in times) * 1000.0, min(t[1] for t in times) * 1000.0


def _timed(fn):
    t0, c0 = time.perf_counter(), time.process_time()
    fn()
    return time.perf_counter() - t0, time.process_time() - c0


def main():
    data = write(make_rows()).encode("cp932")
    print(f"data: {ROWS} rows, {len(data)} bytes, crc32 {zlib.crc32(data):08x}")
    text = data.decode("cp932")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    header, body = rows[0], rows[1:]

    def parse():
        return list(csv.reader(io.StringIO(text, newline="")))

    def parse_bytes():
        return list(csv.reader(io.StringIO(data.decode("cp932"), newline="")))

    def word(op):
        def run():
            r = list(csv.reader(io.StringIO(data.decode("cp932"), newline="")))
            out = op(r)
            if out is not None:
                write(out).encode("cp932")
        return run

    steps = [
        ("parse (str)", parse),
        ("parse (decode+parse)", parse_bytes),
        ("write (str)", lambda: write(rows)),
        ("sort by text", lambda: sorted(body, key=itemgetter(1))),
        ("sort by number", lambda: sorted(body, key=lambda r: float(r[3]))),
        ("search exact", lambda: sum(1 for r in body if r[2] == "京都")),
        ("pick-up + write", lambda: write([header] + [r for r in body if "山" in r[1]])),
        ("condition", lambda: sum(1 for r in body if float(r[3]) >= 500 and r[2] == "東京")),
        ("word: table sort", word(lambda r: [r[0]] + sorted(r[1:], key=itemgetter(1)))),
        ("word: number sort", word(lambda r: [r[0]] + sorted(r[1:], key=lambda x: float(x[3])))),
        ("word: search", word(lambda r: (sum(1 for x in r[1:] if x[2] == "京都"), None)[1])),
        ("word: pick-up", word(lambda r: [r[0]] + [x for x in r[1:] if "山" in x[1]])),
        ("word: condition", word(lambda r: [r[0]] + [x for x in r[1:] if float(x[3]) >= 500 and x[2] == "東京"])),
    ]
    print(f"{'step':24s} {'wall':>9s}    {'cpu':>9s}")
    for name, fn in steps:
        wall, cpu = best(fn)
        print(f"{name:24s} {wall:9.1f} ms {cpu:9.1f} ms")


if __name__ == "__main__":
    main()
