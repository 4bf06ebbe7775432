a = 0
for i in range(1000000):
    a = a + 1
print(a)
