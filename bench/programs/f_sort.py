import time


def main():
    lines = [str(i * 7919 % 100003 + 1000000) for i in range(1, 100001)]
    lines.sort()
    print(lines[0])
    print(lines[-1])


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
