def add(a, b):
    return a + b

s = 0
for i in range(1, 200001):
    s = s + add(i, 1)
print(s)
