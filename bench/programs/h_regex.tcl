# The work runs in a proc, where variables are compiled locals.
proc main {} {
  set f [open [file join [file dirname [info script]] h_log.txt] rb]
  set text [read $f]
  close $f
  set n 0
  set s 0
  foreach line [split [string map {"\r\n" "\n"} $text] "\n"] {
    if {[regexp {ERROR.*ms=(\d+)} $line -> ms]} {
      incr n
      incr s $ms
    }
  }
  puts $n
  puts $s
}
set t0 [clock microseconds]
main
puts [format "work_ms %.3f" [expr {([clock microseconds] - $t0) / 1000.0}]]
