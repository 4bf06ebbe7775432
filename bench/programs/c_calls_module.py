import time

_t0 = time.perf_counter()
def add(a, b):
    return a + b

s = 0
for i in range(1, 200001):
    s = s + add(i, 1)
print(s)
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
