import time


def main():
    a = []
    for i in range(1, 1000001):
        a.append(i)
    s = 0
    for i in range(1000000):
        s += a[i]
    print(s)
    for i in range(100000):
        a[i] = (i + 1) * 2
    s = 0
    for i in range(100000):
        s += a[i]
    print(s)


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
