import time


def main():
    t = "".join(f"{i},{i * 7 % 100},x\r\n" for i in range(1, 100001))
    s = 0
    for line in t.splitlines():
        s += int(line.split(",")[1])
    print(s)


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
