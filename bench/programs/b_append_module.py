import time

_t0 = time.perf_counter()
s = ""
for i in range(100000):
    s += "ab"
print(len(s))
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
