import time

_t0 = time.perf_counter()
a = 0
for i in range(1000000):
    a = a + 1
print(a)
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
