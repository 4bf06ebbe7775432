import time

_t0 = time.perf_counter()
d = {}
for i in range(1, 100001):
    d["k" + str(i)] = i
s = 0
for i in range(1, 100001):
    s = s + d["k" + str(i)]
print(s)
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
