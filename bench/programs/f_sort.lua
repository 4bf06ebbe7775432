local lines = {}
for i = 1, 100000 do lines[i] = tostring(i * 7919 % 100003 + 1000000) end
table.sort(lines)
print(lines[1])
print(lines[#lines])
