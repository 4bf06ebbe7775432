local function add(a, b) return a + b end
local s = 0
for i = 1, 200000 do s = s + add(i, 1) end
print(string.format("%d", s))
