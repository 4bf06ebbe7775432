import time

_t0 = time.perf_counter()
t = "".join("%d,%d,x\r\n" % (i, i * 7 % 100) for i in range(1, 100001))
s = 0
for line in t.splitlines():
    s += int(line.split(",")[1])
print(s)
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
