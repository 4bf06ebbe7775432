-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local a = 0
for i = 1, 1000000 do a = a + 1 end
print(a)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
