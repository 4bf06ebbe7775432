import time


def main():
    t = "foo quux\r\n" * 100000
    u = t.replace("foo", "bar")
    print(u.count("bar"))


t0 = time.perf_counter()
main()
print("work_ms %.3f" % ((time.perf_counter() - t0) * 1000))
