import time

_t0 = time.perf_counter()
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

print(fib(25))
print("work_ms %.3f" % ((time.perf_counter() - _t0) * 1000))
