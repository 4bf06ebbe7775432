-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local parts = {}
for i = 1, 100000 do parts[#parts + 1] = "ab" end
local s = table.concat(parts)
print(#s)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
