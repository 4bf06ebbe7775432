# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set s ""
  for {set i 0} {$i < 100000} {incr i} { append s "ab" }
  puts [string length $s]
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
