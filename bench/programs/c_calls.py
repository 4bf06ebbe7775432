import time


def add(a, b):
    return a + b


def main():
    s = 0
    for i in range(1, 200001):
        s += add(i, 1)
    print(s)


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
