# The work runs in a proc, where variables are compiled locals.
proc add {a b} { return [expr {$a + $b}] }
proc main {} {
  set s 0
  for {set i 1} {$i <= 200000} {incr i} { set s [expr {$s + [add $i 1]}] }
  puts $s
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
