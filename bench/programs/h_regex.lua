-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local dir = arg[0]:match("(.*/)") or "./"
local f = assert(io.open(dir .. "h_log.txt", "rb"))
local text = f:read("a")
f:close()
local n, s = 0, 0
for line in text:gmatch("([^\r\n]*)\r\n") do
  local ms = line:match("ERROR.*ms=(%d+)")
  if ms then
    n = n + 1
    s = s + tonumber(ms)
  end
end
print(n)
print(s)
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
