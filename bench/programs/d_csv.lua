-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local parts = {}
for i = 1, 100000 do parts[#parts + 1] = string.format("%d,%d,x\r\n", i, i * 7 % 100) end
local t = table.concat(parts)
local s = 0
for line in t:gmatch("[^\r\n]+") do
  local a, b = line:match("^([^,]*),([^,]*)")
  s = s + tonumber(b)
end
print(s)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
