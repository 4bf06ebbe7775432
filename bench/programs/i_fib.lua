-- os.clock is the process CPU time: the work runs on one thread
local t0 = os.clock()
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print(fib(25))
print(string.format("work_ms %.3f", (os.clock() - t0) * 1000))
