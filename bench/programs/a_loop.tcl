# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set a 0
  for {set i 0} {$i < 1000000} {incr i} { set a [expr {$a + 1}] }
  puts $a
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
