# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set a {}
  for {set i 1} {$i <= 1000000} {incr i} { lappend a $i }
  set s 0
  for {set i 0} {$i < 1000000} {incr i} { set s [expr {$s + [lindex $a $i]}] }
  puts $s
  for {set i 0} {$i < 100000} {incr i} { lset a $i [expr {($i + 1) * 2}] }
  set s 0
  for {set i 0} {$i < 100000} {incr i} { set s [expr {$s + [lindex $a $i]}] }
  puts $s
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
