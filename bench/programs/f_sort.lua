-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local lines = {}
for i = 1, 100000 do lines[i] = tostring(i * 7919 % 100003 + 1000000) end
table.sort(lines)
print(lines[1])
print(lines[#lines])
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
