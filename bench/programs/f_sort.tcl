# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set lines {}
  for {set i 1} {$i <= 100000} {incr i} { lappend lines [expr {$i * 7919 % 100003 + 1000000}] }
  set lines [lsort $lines]
  puts [lindex $lines 0]
  puts [lindex $lines end]
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
