#!/usr/bin/env python3
"""Writes a copy of a benchmark program with its size divided by DIVISOR.

usage: scale.py JOB DIVISOR IN OUT

Each job is sized by a few literal counts (SIZES); every whole number equal
to a count, or to the count ± 1 (ranges that end past or before it), becomes
the count ÷ DIVISOR (± 1). Other numbers stay as they are, so every
language's copy computes the same smaller job. Recursive Fibonacci grows
exponentially: its argument drops by log_φ(DIVISOR). h_regex is sized by its
log: its copy reads h_log_DIVISOR.txt, which the caller writes with
h_log_gen.py at a DIVISOR-th of the full log's size.
"""
import math
import re
import sys

SIZES = {
    "a_loop": [1000000],
    "b_append": [100000],
    "c_calls": [200000],
    "d_csv": [100000],
    "e_replace": [100000],
    "f_sort": [100000],
    "g_dict": [100000],
    "h_regex": [],
    "j_array": [1000000, 100000],
}
FIB_ARGUMENT = 25


def replacements(job, divisor):
    if job == "i_fib":
        drop = round(math.log(divisor) / math.log((1 + math.sqrt(5)) / 2))
        return {FIB_ARGUMENT: FIB_ARGUMENT - drop}
    table = {}
    for size in SIZES[job]:
        if size % divisor:
            sys.exit(f"scale.py: {job}'s size {size} is not a multiple of {divisor}")
        for delta in (-1, 0, 1):
            table[size + delta] = size // divisor + delta
    return table


def main():
    job, divisor, source, target = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    table = replacements(job, divisor)
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if job == "h_regex":
        text = text.replace("h_log.txt", f"h_log_{divisor}.txt")
    if table:
        pattern = re.compile(r"(?<![0-9.])(%s)(?![0-9])" % "|".join(str(n) for n in table))
        text = pattern.sub(lambda m: str(table[int(m.group(1))]), text)
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
