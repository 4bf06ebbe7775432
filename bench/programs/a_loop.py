import time


def main():
    a = 0
    for _ in range(1000000):
        a += 1
    print(a)


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
