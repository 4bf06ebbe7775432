-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local t = string.rep("foo quux\r\n", 100000)
local u = t:gsub("foo", "bar")
local _, n = u:gsub("bar", "")
print(n)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
