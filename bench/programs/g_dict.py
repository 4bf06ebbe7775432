import time


def main():
    d = {}
    for i in range(1, 100001):
        d[f"k{i}"] = i
    s = 0
    for i in range(1, 100001):
        s += d[f"k{i}"]
    print(s)


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
