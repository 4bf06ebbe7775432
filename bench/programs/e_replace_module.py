import time

_t0 = time.perf_counter()
t = "foo quux\r\n" * 100000
u = t.replace("foo", "bar")
print(u.count("bar"))
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
