local t = string.rep("foo quux\r\n", 100000)
local u = t:gsub("foo", "bar")
local _, n = u:gsub("bar", "")
print(n)
