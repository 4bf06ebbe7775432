-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local d = {}
for i = 1, 100000 do d["k" .. i] = i end
local s = 0
for i = 1, 100000 do s = s + d["k" .. i] end
print(s)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
