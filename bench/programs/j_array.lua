-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local a = {}
for i = 1, 1000000 do a[i] = i end
local s = 0
for i = 1, 1000000 do s = s + a[i] end
print(s)
for i = 1, 100000 do a[i] = i * 2 end
s = 0
for i = 1, 100000 do s = s + a[i] end
print(s)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
