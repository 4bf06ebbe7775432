# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set parts {}
  for {set i 1} {$i <= 100000} {incr i} { lappend parts "$i,[expr {$i * 7 % 100}],x\r\n" }
  set t [join $parts ""]
  set s 0
  foreach line [split [string map {"\r\n" "\n"} $t] "\n"] {
    if {$line eq ""} continue
    incr s [lindex [split $line ","] 1]
  }
  puts $s
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
