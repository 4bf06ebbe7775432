import os
import re
import time


def main(path):
    pattern = re.compile(r"ERROR.*ms=(\d+)")
    n = 0
    s = 0
    with open(path, newline="") as f:
        for line in f.read().split("\r\n"):
            m = pattern.search(line)
            if m:
                n += 1
                s += int(m.group(1))
    print(n)
    print(s)


t0 = time.perf_counter()
main(os.path.join(os.path.dirname(os.path.abspath(__file__)), "h_log.txt"))
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
