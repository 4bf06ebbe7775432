# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set d [dict create]
  for {set i 1} {$i <= 100000} {incr i} { dict set d "k$i" $i }
  set s 0
  for {set i 1} {$i <= 100000} {incr i} { set s [expr {$s + [dict get $d "k$i"]}] }
  puts $s
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
