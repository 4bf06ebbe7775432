import time


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def main():
    print(fib(25))


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
