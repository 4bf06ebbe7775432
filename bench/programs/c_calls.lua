-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local function add(a, b) return a + b end
local s = 0
for i = 1, 200000 do s = s + add(i, 1) end
print(string.format("%d", s))
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
