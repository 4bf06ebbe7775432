proc add {a b} { return [expr {$a + $b}] }
set s 0
for {set i 1} {$i <= 200000} {incr i} { set s [expr {$s + [add $i 1]}] }
puts $s
