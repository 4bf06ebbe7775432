import time


def main():
    s = ""
    for _ in range(100000):
        s += "ab"
    print(len(s))


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
