t = "foo quux\r\n" * 100000
u = t.replace("foo", "bar")
print(u.count("bar"))
