import time

_t0 = time.perf_counter()
a = []
for i in range(1, 1000001):
    a.append(i)
s = 0
for i in range(1, 1000001):
    s = s + a[i - 1]
print(s)
for i in range(1, 100001):
    a[i - 1] = i * 2
s = 0
for i in range(1, 100001):
    s = s + a[i - 1]
print(s)
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
