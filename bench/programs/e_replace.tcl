# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set t [string repeat "foo quux\r\n" 100000]
  set u [string map {foo bar} $t]
  puts [regexp -all {bar} $u]
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
